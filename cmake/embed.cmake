# hvn_embed_files(<target> DIR <folder> SYMBOL <table> [GENERATED <name>=<file> ...])
# Compiles every file below <folder> into <target> as hvn::detail::<table>
# (framework/core/io/embedded_files.hpp); a file is named by its path below <folder>.
# CMakeLists.txt and README.md directly in <folder> are left out. New files are picked up
# at the next build. HLSL sources (*.hlsl) are not embedded: the build translates them and
# passes the results as GENERATED files, each under the name given.
function(hvn_embed_files target)
  cmake_parse_arguments(ARG "" "DIR;SYMBOL" "GENERATED" ${ARGN})
  if(NOT TARGET hvn_embed_tool)
    add_executable(hvn_embed_tool ${PROJECT_SOURCE_DIR}/cmake/embed_files.cpp)
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${ARG_DIR}/*)
  list(REMOVE_ITEM files ${ARG_DIR}/CMakeLists.txt ${ARG_DIR}/README.md)
  list(FILTER files EXCLUDE REGEX "\\.hlsl$")
  list(SORT files)
  set(generated_files "")
  foreach(entry ${ARG_GENERATED})
    string(REGEX REPLACE "^[^=]*=" "" generated_file "${entry}")
    list(APPEND generated_files ${generated_file})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_SYMBOL}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND hvn_embed_tool ${out} ${ARG_SYMBOL} ${ARG_DIR} ${files} ${ARG_GENERATED}
    DEPENDS hvn_embed_tool ${files} ${generated_files}
    COMMENT "Embedding files of ${ARG_DIR}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
