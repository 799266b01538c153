# The layering check: a header or source includes only headers of its own room or of a room below
# it (the build cannot refuse a source's include relative to its own folder: QD's of runtime/).
# The order is read from README's "Layers" section, from its one line of the form
#   Layer order: `sys` < `framework/core` < ... < `QD/runtime` + `QD/interpreter` < ... < `tools`
# (lowest first; folders joined by '+' form one room). A file belongs to the room of the longest
# listed folder its path begins with; files outside every listed folder (tests, fuzz, bench) are
# not checked. Only quoted includes are read: <sys/stat.h> is the system's. Fails listing every
# upward include.
#   cmake -DROOT=<tree> [-DREADME=<file>] -P cmake/check_layers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "check_layers: pass -DROOT=<the tree's root>")
endif()
if(NOT README)
  set(README ${ROOT}/README.md)
endif()

file(STRINGS ${README} order_lines REGEX "^Layer order: ")
list(LENGTH order_lines order_count)
if(NOT order_count EQUAL 1)
  message(FATAL_ERROR "check_layers: ${README} needs exactly one line beginning \"Layer order: \"")
endif()
string(REGEX REPLACE "^Layer order: " "" order "${order_lines}")
string(REPLACE "`" "" order "${order}")
string(REPLACE "<" ";" rooms "${order}")

# folders: every listed folder; level_<folder>: its room's place in the order.
set(folders "")
set(level 0)
foreach(room IN LISTS rooms)
  string(REPLACE "+" ";" room_folders "${room}")
  foreach(folder IN LISTS room_folders)
    string(STRIP "${folder}" folder)
    string(REGEX REPLACE "/+$" "" folder "${folder}")
    if(folder STREQUAL "")
      message(FATAL_ERROR "check_layers: an empty room in \"${order_lines}\"")
    endif()
    list(APPEND folders ${folder})
    set(level_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

# room_of(<path relative to ROOT> <out>): the longest listed folder the path lies in, or "".
function(room_of path out)
  set(best "")
  set(best_length 0)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}/" length)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${folder})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(violations "")
set(checked 0)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.inl
       ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  foreach(file IN LISTS files)
    room_of(${file} own)
    if(NOT own STREQUAL folder)
      continue()  # a deeper listed folder checks it
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    get_filename_component(file_dir ${file} DIRECTORY)
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
      # Relative to the including file when it names a file there, else to the tree's root.
      if(EXISTS ${ROOT}/${file_dir}/${target})
        cmake_path(SET target NORMALIZE "${file_dir}/${target}")
      endif()
      room_of(${target} theirs)
      if(theirs STREQUAL "")
        continue()
      endif()
      if(level_${theirs} GREATER level_${own})
        list(APPEND violations "  ${file} (${own}) includes ${target} (${theirs})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "check_layers: ${count} upward includes against the order in ${README}:\n${text}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "check_layers: no files found under the listed folders of ${ROOT}")
endif()
message(STATUS "check_layers: ${checked} headers and sources include only down the layer order")
