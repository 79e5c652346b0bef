# One static library per source folder: every .cpp below the folder (sub-folders such as
# platform/sim are their own modules and excluded by the caller through EXCLUDE).
function(tovaro_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Sets ENVIRONMENT on every test discovered in `target` when ctest runs. Test discovery splits a
# list-valued property into pieces, so the variables are set by a second include file, read after
# the discovered tests are defined, from the list of their names.
function(tovaro_test_environment target environment)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(WRITE "${file}" "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# One GoogleTest executable per test folder. Files named *ConcurrencyTest.cpp go into a second
# executable whose tests are named "concurrency.*" that CI also builds under ThreadSanitizer.
# Sub-folders named in EXCLUDE are test modules of their own. MAIN replaces GoogleTest's main
# (the Qt tests' main creates the application object first); ENVIRONMENT adds variables to every
# test of the module.
function(tovaro_tests module)
  cmake_parse_arguments(ARG "" "MAIN" "DEPS;EXCLUDE;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER all EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
    list(FILTER support EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(ARG_MAIN)
    set(main_sources ${ARG_MAIN})
    set(main_library GTest::gtest)
  else()
    set(main_sources)
    set(main_library GTest::gtest_main)
  endif()
  set(environment "TOVARO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_ENVIRONMENT})
  set(plain ${all})
  list(FILTER plain EXCLUDE REGEX "ConcurrencyTest\\.cpp$")
  set(concurrent ${all})
  list(FILTER concurrent INCLUDE REGEX "ConcurrencyTest\\.cpp$")
  if(plain)
    add_executable(tovaro_${module}_tests ${plain} ${support} ${main_sources})
    target_link_libraries(tovaro_${module}_tests PRIVATE ${ARG_DEPS} tovaro_test_support ${main_library} GTest::gmock)
    gtest_discover_tests(tovaro_${module}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${module}")
    tovaro_test_environment(tovaro_${module}_tests "${environment}")
  endif()
  if(concurrent)
    add_executable(tovaro_${module}_concurrency_tests ${concurrent} ${support} ${main_sources})
    target_link_libraries(tovaro_${module}_concurrency_tests PRIVATE ${ARG_DEPS} tovaro_test_support ${main_library} GTest::gmock)
    gtest_discover_tests(tovaro_${module}_concurrency_tests DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "concurrency." PROPERTIES LABELS "${module}")
    tovaro_test_environment(tovaro_${module}_concurrency_tests "${environment}")
    add_dependencies(concurrency_tests tovaro_${module}_concurrency_tests)
  endif()
endfunction()
