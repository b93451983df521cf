# Batches of sources compiled as one: the headers every file of a folder includes (GoogleTest,
# nlohmann-json, CLI11, the layers' own) are read once a batch rather than once a file, which is
# most of the build's time. A file whose names clash with a neighbour's once they share a unit
# (helpers of the same name in anonymous namespaces) is named with torvex_compile_alone; a test
# file, after ALONE in torvex_add_test. Test files clash more often: helpers named alike, and
# `using namespace plugin_builder`, whose functions (HeaderRecord, Subrecord...) are ambiguous
# with the format's types once another file of the batch has included them.
set(CMAKE_UNITY_BUILD ${TORVEX_UNITY_BUILD})

#   torvex_compile_alone(TARGET source...)
function(torvex_compile_alone target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
