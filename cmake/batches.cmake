# Unity builds of our own: once every folder is configured, each target's sources in the tree are
# compiled in batches of HVN_BATCH_SIZE, a generated source that includes them by their path below
# the tree's root. CMake's own batches name the sources by absolute path, so a batch read
# differently in every clone and the compiler cache found it only by preprocessing it again; these
# read the same everywhere. Generated sources (under the build folder) compile on their own.
# Each batch parses the standard library, fmt and GoogleTest once: batches of 64 took 44 % less CPU
# than batches of 16 for the same programs (the player's and the runtime's tests, cold). A change
# to one source compiles its whole batch again: -DHVN_BATCH_SIZE=8 for a quicker edit loop.
set(HVN_BATCH_SIZE 64 CACHE STRING "Sources per batch of a unity build")

# hvn_batch(<target>): replaces the target's sources in the tree with batches of them.
function(hvn_batch target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batchable "")
  set(rest "")
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<")
      list(APPEND rest "${src}")
      continue()
    endif()
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_tree)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
    if(in_tree AND NOT generated AND path MATCHES "\\.(cpp|cc|cxx)$")
      list(APPEND batchable "${path}")
    else()
      list(APPEND rest "${src}")
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(batches "")
  math(EXPR last "(${count} - 1) / ${HVN_BATCH_SIZE}")
  foreach(index RANGE ${last})
    math(EXPR first "${index} * ${HVN_BATCH_SIZE}")
    list(SUBLIST batchable ${first} ${HVN_BATCH_SIZE} chunk)
    set(text "")
    foreach(path IN LISTS chunk)
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
      string(APPEND text "#include \"${relative}\"\n")
    endforeach()
    set(batch "${binary_dir}/${target}_batch${index}.cpp")
    # Written only when it changes, so that configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}")
    list(APPEND batches "${batch}")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${batches} ${rest})
  # A library finds its sources through its own include folder (hvn_export_folder), which must
  # not open the whole tree to it.
  get_target_property(own_root ${target} HVN_INCLUDE_ROOT)
  if(NOT own_root)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# hvn_batch_folder(<dir>): every target of the folder and the folders below it.
function(hvn_batch_folder dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    hvn_batch(${target})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    hvn_batch_folder("${subdir}")
  endforeach()
endfunction()

function(hvn_batch_all)
  hvn_batch_folder("${CMAKE_SOURCE_DIR}")
endfunction()

if(HVN_UNITY)
  # GCC takes a batch's sources for headers and warns of every type of theirs that uses a type of
  # an unnamed namespace, which is fine in a source file.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL hvn_batch_all)
endif()
