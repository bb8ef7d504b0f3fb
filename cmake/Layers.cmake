# Layers the build enforces.
#
# Code names a header by its path under src/ ("link/command_queue.h", "screen/spectrum/scales.h"), but no target
# sees the whole of src/. Each library target gets an include root of its own in the build folder that holds
# only the headers of its own folder (links to the files in src/, so errors and the debugger still show the
# source). A file therefore sees its own target's headers and those of the targets it links, nothing more: an
# include of a layer above (link including screen) fails to build with "No such file or directory".
#
# Adding a file: put it in the folder of the target it belongs to and list a .cpp in that folder's
# CMakeLists.txt; a new header needs nothing (the root is rebuilt when the folder's headers change).
# Adding a target: define it in the folder of its sources, call kv_target_headers(<target> <folder under src>),
# and link every target whose headers it includes (PUBLIC when its own headers include them).
# A folder may hold several targets: give the first ones FILES (their headers); a later call without FILES
# takes the folder's remaining headers. Subfolders are never included: a subfolder is a target of its own.

function(kv_target_headers target folder)
  cmake_parse_arguments(H "" "" "FILES" ${ARGN})
  set(src ${PROJECT_SOURCE_DIR}/src/${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_property(claimed GLOBAL PROPERTY KV_CLAIMED_HEADERS)
  if(H_FILES)
    set(headers ${H_FILES})
  else()
    file(GLOB paths CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${src} ${src}/*.h)
    set(headers "")
    foreach(h IN LISTS paths)
      if(NOT "${folder}/${h}" IN_LIST claimed)
        list(APPEND headers ${h})
      endif()
    endforeach()
  endif()
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(h IN LISTS headers)
    file(CREATE_LINK ${src}/${h} ${root}/${folder}/${h} SYMBOLIC)
    set_property(GLOBAL APPEND PROPERTY KV_CLAIMED_HEADERS "${folder}/${h}")
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
