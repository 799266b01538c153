# Comments say what the code does, in words: a comment that opens with a bare step number (a
# number or a range of two, then a full stop) only makes sense beside a document the reader does
# not have.
# Fails listing each source with such a comment. A numbered line inside a longer comment (a
# wrapped sentence ending in a number) is not one.
#   cmake -DROOT=<tree> -P cmake/check_step_comments.cmake
if(NOT ROOT)
  message(FATAL_ERROR "check_step_comments: pass -DROOT=<the tree's root>")
endif()
set(number "[0-9]+(-[0-9]+)?\\.([ \t\n]|$)")
# After code on the same line, or as the first line of a comment block.
set(trailing "[^ \t\n/][^\n]*//[ \t]*${number}")
set(opening "(^|\n)([ \t]*|[ \t]*[^/ \t\n][^\n]*)\n[ \t]*//[ \t]*${number}")
# The tree's own folders only, never a build folder, and no link followed: a fuzz target's scratch
# folder (in build-fuzz/) holds links to its parent and to the root.
cmake_policy(SET CMP0009 NEW)
file(GLOB tops RELATIVE ${ROOT} LIST_DIRECTORIES true ${ROOT}/*)
list(FILTER tops EXCLUDE REGEX "^build")
set(sources "")
foreach(top IN LISTS tops)
  if(IS_DIRECTORY ${ROOT}/${top} AND NOT IS_SYMLINK ${ROOT}/${top})
    file(GLOB_RECURSE inside RELATIVE ${ROOT} ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.hpp ${ROOT}/${top}/*.h ${ROOT}/${top}/*.inl)
    list(APPEND sources ${inside})
  elseif(top MATCHES "\\.(cpp|hpp|h|inl)$")
    list(APPEND sources ${top})
  endif()
endforeach()
set(found "")
foreach(source IN LISTS sources)
  file(READ ${ROOT}/${source} text)
  if(text MATCHES "${trailing}" OR text MATCHES "${opening}")
    string(REGEX MATCH "//[ \t]*${number}[^\n]*" what "${CMAKE_MATCH_0}")
    list(APPEND found "  ${source}: ${what}")
  endif()
endforeach()
if(found)
  list(LENGTH found count)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "check_step_comments: ${count} sources with a bare step number in a comment:\n${text}")
endif()
message(STATUS "check_step_comments: no bare step numbers in comments")
