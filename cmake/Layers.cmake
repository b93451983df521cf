# The layers of src/: one static library per folder, torvex_NAME for src/NAME.
#
#   torvex_layer(NAME [HEADERS_ONLY] [USES LAYER...] [IF OPTION])
#
# makes torvex_NAME (only when OPTION is on, if one is given; the layer is in the table anyway), which links the layers it USES and nothing else of ours; a layer of HEADERS_ONLY has no sources and
# is an interface library. Its include path is
# a folder of its own holding only src/NAME (as a link), so its code and its users include its
# headers as "NAME/Header.h", and a header of a layer that is neither its own nor among those it
# links cannot be found. Uses pass on to users: the include test (CheckLayerIncludes.cmake) holds
# each folder's files to the layers it names itself.
#
# Adding a folder: one torvex_layer line in the top CMakeLists.txt (the table of the layers), and
# a CMakeLists.txt in the folder that lists its sources with target_sources(torvex_NAME ...).
function(torvex_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "HEADERS_ONLY" "IF" "USES")
  set_property(GLOBAL APPEND PROPERTY TORVEX_LAYERS "${name}")
  set_property(GLOBAL PROPERTY TORVEX_LAYER_USES_${name} "${arg_USES}")
  if(arg_IF AND NOT ${arg_IF})
    return()
  endif()
  if(arg_HEADERS_ONLY)
    add_library(torvex_${name} INTERFACE)
    set(scope INTERFACE)
  else()
    add_library(torvex_${name} STATIC)
    set(scope PUBLIC)
  endif()
  set(root "${PROJECT_BINARY_DIR}/layers/${name}")
  set(link "${root}/${name}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT IS_SYMLINK "${link}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${name}" "${link}" SYMBOLIC RESULT failed)
  endif()
  if(failed)
    # A system that refuses links (Windows without the right to make them): every layer sees
    # all of src/, and only the include test holds the layers.
    message(STATUS "torvex_${name}: no include folder of its own (${failed}); it sees all of src/")
    target_include_directories(torvex_${name} ${scope} "${PROJECT_SOURCE_DIR}/src")
  else()
    target_include_directories(torvex_${name} ${scope} "${root}")
  endif()
  foreach(used IN LISTS arg_USES)
    target_link_libraries(torvex_${name} ${scope} torvex_${used})
  endforeach()
  if(NOT arg_HEADERS_ONLY)
    add_subdirectory(src/${name})
  endif()
endfunction()

# Writes the table of the layers made so far, one line "NAME: USED...", for the include test.
function(torvex_write_layer_table file)
  get_property(layers GLOBAL PROPERTY TORVEX_LAYERS)
  set(table "")
  foreach(name IN LISTS layers)
    get_property(uses GLOBAL PROPERTY TORVEX_LAYER_USES_${name})
    string(REPLACE ";" " " uses "${uses}")
    string(APPEND table "${name}: ${uses}\n")
  endforeach()
  file(WRITE "${file}" "${table}")
endfunction()
