# lmf_add_test(NAME name SOURCES ... LIBS ... [GUI] [LABELS ...])
#
# One GoogleTest binary. GUI tests (widgets or the browser engine) link the
# QApplication test main and carry the label "gui"; the others carry "unit"
# and run in the sanitizer build too. Every case is listed in ctest.
function(lmf_add_test)
    cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT LMF_BUILD_TESTS)
        return()
    endif()
    # A missing test source stops the configure: a test must never drop out
    # of ctest unnoticed.
    foreach(src IN LISTS T_SOURCES)
        if(NOT IS_ABSOLUTE ${src} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
            message(FATAL_ERROR "Test ${T_NAME}: ${src} is missing")
            return()
        endif()
    endforeach()
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(T_GUI)
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lmf_guitest_main GTest::gtest GTest::gmock)
        set(label gui)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} lmf_testsupport GTest::gtest_main GTest::gmock)
        set(label unit)
        set_property(GLOBAL APPEND PROPERTY LMF_UNIT_TEST_TARGETS ${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        LMF_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        LMF_PROGRAM_DIR="${LMF_PROGRAM_DIR}")
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${label};${T_LABELS}" TIMEOUT ${T_TIMEOUT}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# lmf_add_bench(NAME name SOURCES ... LIBS ...): a benchmark program in bench/.
function(lmf_add_bench)
    cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${B_NAME} ${B_SOURCES})
    set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
endfunction()
