# Every target's include roots hold only what it may use (its own headers and those of the layers
# below it), so an include of a layer above fails to compile. What roots cannot stop is a quoted
# include that climbs out of its own folder ("../domain/x.h" is found beside the including file,
# whatever the roots say): this check fails on any such include in the layers' sources.
#   cmake -DSOURCE_DIR=<repo> -P layering.cmake
#   cmake -DSELF_CHECK=ON -DWORK_DIR=<empty folder> -P layering.cmake
# The second form plants one such include per layer in a tree of its own under WORK_DIR, beside
# an include the layer may use, and fails unless the check reports exactly the planted ones.

set(folders src include)
set(climbing "#[ \t]*include[ \t]*\"([^\"]*/)?\\.\\./")

# Sets out to the lines "<file>: <include>" of every include under root that climbs out.
function(find_leaks root out)
  set(leaks "")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files ${root}/${folder}/*.h ${root}/${folder}/*.cpp ${root}/${folder}/*.c)
    foreach(file IN LISTS files)
      file(STRINGS ${file} lines REGEX "${climbing}")
      file(RELATIVE_PATH name ${root} ${file})
      foreach(line IN LISTS lines)
        string(APPEND leaks "${name}: ${line}\n")
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${leaks}" PARENT_SCOPE)
endfunction()

if(SELF_CHECK)
  # Per layer: a file of the layer, the include it must not have, and one it may have.
  set(cases
    "src/kind/planted.cpp" "../domain/kind_obj.h" "kind/kind.h"
    "src/ib/planted.h" "../../include/domain/kind_obj.h" "ib/wz_ib.h"
    "src/domain/planted.cpp" "export/../../window/base/rk_grid.h" "record/kind_cells.h"
    "include/domain/planted.h" "../../src/kind/sqlite_db.h" "ib/wz_ib.h"
    "src/window/content/planted.cpp" "../../app/main_app.h" "domain/kind_obj.h"
    "src/app/planted.cpp" "../ib/backup_list.h" "window/base/title_window.h")
  list(LENGTH cases n)
  math(EXPR last "${n} - 1")
  set(failures "")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET cases ${i} file)
    list(GET cases ${j} leak)
    list(GET cases ${k} allowed)
    set(root ${WORK_DIR}/case${i})
    file(REMOVE_RECURSE ${root})
    file(WRITE ${root}/${file} "#include \"${allowed}\"\n#include \"${leak}\"\n")
    find_leaks(${root} found)
    if(NOT found STREQUAL "${file}: #include \"${leak}\"\n")
      string(APPEND failures "${file} with ${leak} and ${allowed}: reported \"${found}\"\n")
    endif()
    file(REMOVE_RECURSE ${root})
  endforeach()
  if(failures)
    message(FATAL_ERROR "The check missed a planted include or reported an allowed one:\n${failures}")
  endif()
  message(STATUS "Every planted include was found, and no allowed one")
  return()
endif()

find_leaks(${SOURCE_DIR} leaks)
if(leaks)
  message(FATAL_ERROR "Includes that climb out of their folder:\n${leaks}")
endif()
message(STATUS "No include climbs out of its folder")
