# Copies the files shipped with the program (dist/) into the program folder.
# Usage: cmake -DSRC=<dist folder> -DDST=<program folder> -P CopyDist.cmake
# Runs at every build, so a file added to dist/ needs no new configure. The invoice notes
# are the shop's own once they are in the program folder: they are copied only when missing.
if(NOT EXISTS "${SRC}")
  return()
endif()
file(GLOB_RECURSE shipped RELATIVE "${SRC}" "${SRC}/*")
foreach(f IN LISTS shipped)
  set(to "${DST}/${f}")
  if(f MATCHES "^INVNOTES(DEF)?\\.txt$" AND EXISTS "${to}")
    continue()
  endif()
  get_filename_component(dir "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}/${f}" "${to}" ONLY_IF_DIFFERENT)
endforeach()
