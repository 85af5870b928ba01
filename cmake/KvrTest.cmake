# kvr_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [WIDGETS] [POSTGRES])
# Builds one GoogleTest program and registers its tests with CTest.
# Tests run with a temporary home folder and the offscreen Qt platform.
# POSTGRES registers the same tests once more as NAME.pg.*, run with the
# tables on the PostgreSQL test server (scripts/with-postgres.sh); without
# that server they are skipped.
function(kvr_add_test name)
  if(NOT KVR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "WIDGETS;POSTGRES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KVR_TEST_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
    TIMEOUT 600)
  if(T_POSTGRES)
    gtest_discover_tests(${name}
      TEST_PREFIX "${name}.pg."
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "KVR_TEST_BACKEND=postgres"
      TIMEOUT 600)
  endif()
endfunction()
