# The window program reaches the contents tree only through CVQTreeQueries: no file of it takes
# a lock of the project, names a node type or looks a node up by itself, so that no widget can
# hold a lock while it waits on the user or keep a node that a worker frees.
file(GLOB_RECURSE sources ${SHELL_DIR}/*.cpp ${SHELL_DIR}/*.h)
set(forbidden "TreeLock\\(|QueueLock\\(|LinkLock\\(|CVQRankedMutex|ranked_mutex\\.h|CVQDocNode|CVQDocTree|NodeById\\(")
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "${forbidden}")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${SHELL_DIR} ${source})
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "the window program reaches into the contents tree:${found}")
endif()
