cmake_minimum_required(VERSION 3.25)
# Run with cmake -P: the link check's rule on a small table of layers, so a
# check that lets everything through cannot pass unseen.
include(${CMAKE_CURRENT_LIST_DIR}/QVLayers.cmake)

set(_layers "low" "mid_a mid_b" "high")
set(_allowed "mid_b high")
set(_failures 0)
# <from> <to> <what the problem text must hold, or "-" for none>
set(_cases
  "high low -"
  "mid_a low -"
  "low low -"
  "low Qt6::Core -"
  "mid_b high -"
  "low high higher"
  "mid_a high higher"
  "mid_a mid_b peer"
  "low mid_b higher")
foreach(_case IN LISTS _cases)
  separate_arguments(_c UNIX_COMMAND "${_case}")
  list(GET _c 0 _from)
  list(GET _c 1 _to)
  list(GET _c 2 _want)
  qv_layer_link_problem("${_layers}" "${_allowed}" ${_from} ${_to} _p)
  if(_want STREQUAL "-")
    if(NOT _p STREQUAL "")
      message(SEND_ERROR "${_from} -> ${_to}: expected no problem, got \"${_p}\"")
      math(EXPR _failures "${_failures} + 1")
    endif()
  elseif(NOT _p MATCHES "${_want}" OR NOT _p MATCHES "^${_from} .* links ${_to} ")
    message(SEND_ERROR "${_from} -> ${_to}: expected a \"${_want}\" problem naming both, got \"${_p}\"")
    math(EXPR _failures "${_failures} + 1")
  endif()
endforeach()

# The allow file: comments and blank lines are skipped, pairs kept.
string(RANDOM LENGTH 8 _r)
set(_file "${CMAKE_CURRENT_BINARY_DIR}/qv-layer-allow-${_r}.txt")
file(WRITE "${_file}" "# a comment\n\nqv_a qv_b  # why\n  qv_c qv_d\n")
qv_layer_read_allow("${_file}" _pairs)
file(REMOVE "${_file}")
if(NOT _pairs STREQUAL "qv_a qv_b;qv_c qv_d")
  message(SEND_ERROR "allow file read as \"${_pairs}\"")
  math(EXPR _failures "${_failures} + 1")
endif()

if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} layer check case(s) failed")
endif()
