# quillbrae_add_test(<name> [QT] [PRIVATE_KEYRING] LABELS <label>... SOURCES <file>...
#                    [LIBRARIES <target>...] [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>])
# Builds one GoogleTest program and registers each of its tests with CTest under the given labels.
# QT programs get a main that creates a QApplication on the offscreen platform. PRIVATE_KEYRING
# runs every test in a D-Bus session and keyring of its own (scripts/with-keyring), for tests that
# change the keyring in ways other tests must not see, such as locking it.
# Every test fails after QUILLBRAE_TEST_TIMEOUT seconds instead of stalling the run; a program whose
# tests need longer passes TIMEOUT and says why beside it.
set(QUILLBRAE_TEST_TIMEOUT 300)
include(GoogleTest)
find_package(GTest REQUIRED)
enable_testing()

function(quillbrae_add_test name)
  cmake_parse_arguments(ARG "QT;PRIVATE_KEYRING" "TIMEOUT" "LABELS;SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${QUILLBRAE_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # A test program's own code is compiled far more often than it runs long: -Og builds it in about
  # half the time of -O2 and keeps it debuggable. The code under test keeps the tree's optimisation.
  # At -Og g++ 12 takes std::stop_source's moved-from state for uninitialised, a known false alarm
  # of that level, so the warning is left to the -O2 code.
  target_compile_options(${name} PRIVATE -Og -Wno-maybe-uninitialized)
  # A test file spends most of its compile reading GoogleTest, Qt and our headers and instantiating
  # the same templates as its neighbours, so a program's files are compiled eight at a time as one
  # unit. Names local to a test file must therefore differ from those of the other files of its
  # program; a clash shows as a redefinition at build time. In such a unit g++ takes each test
  # file's own types for a header's and warns when a template of ours holds one, which a test
  # file's types may always do.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  # tests-<label> builds every program with a test of that label, so a tree that runs only some
  # labels builds only what it runs.
  foreach(label IN LISTS ARG_LABELS)
    if(NOT TARGET tests-${label})
      add_custom_target(tests-${label})
    endif()
    add_dependencies(tests-${label} ${name})
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest)
  list(APPEND ARG_ENVIRONMENT ${QUILLBRAE_TEST_ENVIRONMENT})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE QuillbraeQtTestMain)
    list(APPEND ARG_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_PRIVATE_KEYRING)
    # Read by gtest_discover_tests to prefix the listing and every test command.
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/with-keyring")
  endif()
  # Discovery hands PROPERTIES through a command line that splits lists, which would break a
  # second label or variable; so the properties are set afterwards on the discovered tests.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS)
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  string(CONCAT properties
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS [==[${ARG_LABELS}]==] ENVIRONMENT [==[${ARG_ENVIRONMENT}]==] TIMEOUT ${ARG_TIMEOUT})\n")
  if(QUILLBRAE_TEST_SKIP_PATTERN)
    string(APPEND properties
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES SKIP_REGULAR_EXPRESSION [==[${QUILLBRAE_TEST_SKIP_PATTERN}]==])\n")
  endif()
  string(APPEND properties "endif()\n")
  file(GENERATE OUTPUT "${properties_file}" CONTENT "${properties}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
