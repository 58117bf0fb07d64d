// Linked into each program file so that its version can be read from the file's bytes.
#include "version/Version.h"

extern "C" {
extern const char kv_file_version_marker[];
__attribute__((used)) const char kv_file_version_marker[] = KV_MARKER_PREFIX KV_VERSION ";";
}
