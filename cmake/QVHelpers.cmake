# Every subsystem is one static library named qv_<name>, built from the
# .cpp files of its folder (and internal/). Tests in <folder>/tests/tst_*.cpp
# form one test program per folder, registered with ctest one case at a time.

#
# SUBDIRS names feature folders of one library (a window's tabs and
# dialogs grouped by what they edit): their files join the library and each
# folder is on its include path, so includes stay by file name.
function(qv_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINKS;SOURCES;SUBDIRS" ${ARGN})
  set(_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_sub ${ARG_SUBDIRS})
    list(APPEND _dirs ${CMAKE_CURRENT_SOURCE_DIR}/${_sub})
  endforeach()
  set(_globs)
  foreach(_d ${_dirs})
    list(APPEND _globs ${_d}/*.cpp ${_d}/*.h)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs}
       ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.h)
  add_library(qv_${name} STATIC ${_srcs} ${ARG_SOURCES})
  target_include_directories(qv_${name} PUBLIC ${_dirs})
  target_link_libraries(qv_${name} PUBLIC ${ARG_LINKS})
  target_compile_definitions(qv_${name} PRIVATE QT_NO_KEYWORDS)
endfunction()

# qv_add_tests(<target-name> LINKS ... [GUI] [DESKTOP]) globs tests/tst_*.cpp
# of the current folder and of its subfolders one level down (tests grouped
# like the sources they test); tests/ stays the include path of their
# fixtures. GUI test programs get an offscreen QApplication;
# DESKTOP gives it a 1600 by 1000 screen with window frames, where windows of
# a desktop's size must fit. Discovery runs at test time so that no display
# is needed while building.
function(qv_add_tests name)
  cmake_parse_arguments(ARG "GUI;DESKTOP" "" "LINKS" ${ARGN})
  set(_platform "offscreen")
  if(ARG_DESKTOP)
    set(_platform "offscreen:configfile=${PROJECT_SOURCE_DIR}/testsupport/offscreen-desktop.json")
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*/tst_*.cpp)
  if(NOT _tests)
    return()
  endif()
  add_executable(${name} ${_tests})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE qv_testmain_gui ${ARG_LINKS})
  else()
    target_link_libraries(${name} PRIVATE qv_testmain ${ARG_LINKS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${_platform}"
    DISCOVERY_TIMEOUT 60)
endfunction()
