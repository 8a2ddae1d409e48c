# Checks one target's include roots: a file that includes ALLOWED compiles with them, and one that
# includes FORBIDDEN does not, because the roots do not hold that header.
#   cmake -DCOMPILER=<c++> -DROOTS=<dir;dir...> -DDEFINITIONS=<def;def...> -DALLOWED=<header>
#         -DFORBIDDEN=<header> -DWORK_DIR=<folder> -P include_roots.cmake
set(flags -std=c++17 -fsyntax-only)
foreach(definition IN LISTS DEFINITIONS)
  list(APPEND flags -D${definition})
endforeach()
foreach(root IN LISTS ROOTS)
  list(APPEND flags -I${root})
endforeach()
foreach(header IN ITEMS ALLOWED FORBIDDEN)
  file(WRITE ${WORK_DIR}/${header}.cpp "#include \"${${header}}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${WORK_DIR}/${header}.cpp
                  RESULT_VARIABLE result_${header} ERROR_VARIABLE error_${header})
endforeach()
if(NOT result_ALLOWED EQUAL 0)
  message(FATAL_ERROR "\"${ALLOWED}\" should compile with these roots and does not:\n${error_ALLOWED}")
endif()
if(result_FORBIDDEN EQUAL 0 OR NOT error_FORBIDDEN MATCHES "No such file")
  message(FATAL_ERROR "\"${FORBIDDEN}\" should not be found with these roots:\n${error_FORBIDDEN}")
endif()
message(STATUS "\"${ALLOWED}\" is found and \"${FORBIDDEN}\" is not")
