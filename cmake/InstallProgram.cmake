# Installs the program folder: cmake --install <build> --prefix "<drive root>/Kestrovane 4.3".
# Set by the install rule, or by scripts/run.sh with -D: KV_FROM (the build's program folder),
# KV_DIST (the shipped files), KV_MAKEDB (the tool that makes an empty database).
#
# The program and its resource files (skins, help pictures, trouble-code list) are replaced.
# The shop's own files are never touched once they exist: the database, the INI file, the
# invoice notes, the logos and their option files, the to-do list and the Backup folder. A new
# folder gets the empty database and the default invoice notes.
set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${dest}")

# A file replaced under a new name and then renamed over the old one, so that a copy of the
# program still running from the folder keeps its old file until it ends. Permissions given
# after the two names are set on the new copy before the rename: the rename replaces a link
# at the old name, where a chmod would follow it.
function(kv_replace from to)
  get_filename_component(dir "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  set(tmp "${to}.installing")
  file(REMOVE "${tmp}")
  file(COPY_FILE "${from}" "${tmp}")
  if(ARGN)
    file(CHMOD "${tmp}" PERMISSIONS ${ARGN})
  endif()
  file(RENAME "${tmp}" "${to}")
  message(STATUS "Installing: ${to}")
endfunction()

function(kv_keep from to)
  if(EXISTS "${to}" OR IS_SYMLINK "${to}")
    message(STATUS "Kept the shop's: ${to}")
  else()
    kv_replace("${from}" "${to}")
  endif()
endfunction()

foreach(program Kestrovane43 Brellum)
  kv_replace("${KV_FROM}/${program}" "${dest}/${program}" OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

file(GLOB_RECURSE shipped RELATIVE "${KV_DIST}" "${KV_DIST}/*")
foreach(f IN LISTS shipped)
  if(f MATCHES "^INVNOTES(DEF)?\\.txt$")
    kv_keep("${KV_DIST}/${f}" "${dest}/${f}")
  else()
    kv_replace("${KV_DIST}/${f}" "${dest}/${f}")
  endif()
endforeach()

file(GLOB pictures RELATIVE "${KV_FROM}/help" "${KV_FROM}/help/*.bmp")
foreach(f IN LISTS pictures)
  kv_replace("${KV_FROM}/help/${f}" "${dest}/help/${f}")
endforeach()

if(EXISTS "${dest}/Kestrovane43.abs" OR IS_SYMLINK "${dest}/Kestrovane43.abs")
  message(STATUS "Kept the shop's: ${dest}/Kestrovane43.abs")
else()
  execute_process(COMMAND "${KV_MAKEDB}" --if-missing "${dest}/Kestrovane43.abs" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not make the empty database ${dest}/Kestrovane43.abs")
  endif()
  message(STATUS "Installing: ${dest}/Kestrovane43.abs (empty)")
endif()
