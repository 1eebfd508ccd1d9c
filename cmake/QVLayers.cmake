# The layers of the system, lowest first. A library may link, and its
# files may include, only libraries of a lower layer; libraries named on one
# line are peers and use none of each other. Every library of the tree
# stands on one line here, so a new one is placed before it builds.
#
# The platform stand-ins carry the foundation; the post office's store sits
# on the database layer and the team functions over it (collaboration) on
# the store. Output's shared core and editor come next, then its features,
# whose windows follow their cores (the mass mailer's window sends through
# collaboration). Synchronisation uses output's RTF and, in its windows, the
# list pickers. The shell's main window holds the lists and is below the
# contact window, which it opens through its host. The tools of the other
# programs, what the programs' compositions share and the compositions
# themselves come last; the test
# support libraries stand above everything, so no product library links one.
set(QV_LAYERS
  "qv_platform_registry"
  "qv_platform_dataprotection qv_platform_sheets qv_platform_telephony"
  "qv_foundation"
  "qv_foundation_ui"
  "qv_datamodel"
  "qv_database"
  "qv_database_ui"
  "qv_mail"
  "qv_mail_ui"
  "qv_collaboration"
  "qv_output"
  "qv_output_ui"
  "qv_output_export"
  "qv_output_merge"
  "qv_output_mail qv_output_reports"
  "qv_output_export_ui"
  "qv_output_merge_ui"
  "qv_output_mail_ui qv_output_reports_ui"
  "qv_sync"
  "qv_lists"
  "qv_lists_ui"
  "qv_collaboration_ui"
  "qv_sync_ui"
  "qv_shell"
  "qv_shell_ui"
  "qv_contacts"
  "qv_contacts_ui"
  "qv_migration qv_importer qv_admin qv_addin"
  "qv_migration_ui qv_importer_ui qv_admin_ui qv_addin_ui"
  "qv_apps_shared"
  "qv_app_services qvbridge_services qvloader_services qvwarden_services qvhivecopy_core"
  "qv_testmain qv_testmain_gui"
  "qv_testengines qv_testldap"
  "qv_testschema")

# Edges that still run upward while the interface that replaces them is
# built: "<from> <to>" pairs, read by the link check here and the include
# check (scripts/check-layers.py).
set(QV_LAYER_ALLOW_FILE ${CMAKE_CURRENT_LIST_DIR}/QVLayerAllow.txt)

# The layer index of a target in <layers> (a list as QV_LAYERS), or -1.
function(qv_layer_index layers target out)
  set(_i 0)
  foreach(_line IN LISTS layers)
    separate_arguments(_names UNIX_COMMAND "${_line}")
    if(target IN_LIST _names)
      set(${out} ${_i} PARENT_SCOPE)
      return()
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# The allowed upward edges of an allow file, as "<from> <to>" entries.
function(qv_layer_read_allow file out)
  set(_pairs)
  if(EXISTS "${file}")
    file(STRINGS "${file}" _lines)
    foreach(_l IN LISTS _lines)
      string(REGEX REPLACE "#.*$" "" _l "${_l}")
      string(STRIP "${_l}" _l)
      if(_l STREQUAL "")
        continue()
      endif()
      separate_arguments(_w UNIX_COMMAND "${_l}")
      list(LENGTH _w _n)
      if(NOT _n EQUAL 2)
        message(FATAL_ERROR "${file}: \"${_l}\" is not a pair of two library names")
      endif()
      list(GET _w 0 _from)
      list(GET _w 1 _to)
      list(APPEND _pairs "${_from} ${_to}")
    endforeach()
  endif()
  set(${out} "${_pairs}" PARENT_SCOPE)
endfunction()

# What is wrong with <from> linking <to> under <layers> and <allowed>
# ("<from> <to>" entries), or an empty text. Targets outside the layer
# table (Qt, system libraries) are not ours to place.
function(qv_layer_link_problem layers allowed from to out)
  set(${out} "" PARENT_SCOPE)
  qv_layer_index("${layers}" ${from} _fi)
  qv_layer_index("${layers}" ${to} _ti)
  if(_fi EQUAL -1 OR _ti EQUAL -1 OR from STREQUAL to)
    return()
  endif()
  if(_ti LESS _fi)
    return()
  endif()
  if("${from} ${to}" IN_LIST allowed)
    return()
  endif()
  list(GET layers ${_fi} _fl)
  list(GET layers ${_ti} _tl)
  if(_ti EQUAL _fi)
    set(_how "a peer on the same layer")
  else()
    set(_how "a higher layer")
  endif()
  set(${out} "${from} (layer ${_fi}: ${_fl}) links ${to} (layer ${_ti}: ${_tl}), ${_how}" PARENT_SCOPE)
endfunction()

function(_qv_layer_collect_targets dir out)
  get_property(_t DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_s IN LISTS _subs)
    _qv_layer_collect_targets(${_s} _st)
    list(APPEND _t ${_st})
  endforeach()
  set(${out} ${_t} PARENT_SCOPE)
endfunction()

# Checks every library of the tree against QV_LAYERS (a library without a
# layer, a link to a higher layer or a peer stops the configure step) and
# writes what the include check needs: each library's layer and files.
function(qv_check_layers)
  qv_layer_read_allow("${QV_LAYER_ALLOW_FILE}" _allowed)
  _qv_layer_collect_targets(${PROJECT_SOURCE_DIR} _targets)
  set(_problems)
  set(_seen)
  foreach(_line IN LISTS QV_LAYERS)
    separate_arguments(_names UNIX_COMMAND "${_line}")
    foreach(_n IN LISTS _names)
      if(_n IN_LIST _seen)
        list(APPEND _problems "${_n} stands on two layers")
      endif()
      list(APPEND _seen ${_n})
    endforeach()
  endforeach()
  set(_json "{\n  \"layers\": [")
  set(_sep "")
  foreach(_line IN LISTS QV_LAYERS)
    separate_arguments(_names UNIX_COMMAND "${_line}")
    list(JOIN _names "\", \"" _joined)
    string(APPEND _json "${_sep}\n    [\"${_joined}\"]")
    set(_sep ",")
  endforeach()
  string(APPEND _json "\n  ],\n  \"allow\": [")
  set(_sep "")
  foreach(_pair IN LISTS _allowed)
    string(REPLACE " " "\", \"" _p "${_pair}")
    string(APPEND _json "${_sep}\n    [\"${_p}\"]")
    set(_sep ",")
  endforeach()
  string(APPEND _json "\n  ],\n  \"targets\": {")
  set(_sep "")
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC|SHARED|OBJECT|MODULE)_LIBRARY$")
      continue()
    endif()
    qv_layer_index("${QV_LAYERS}" ${_t} _ti)
    if(_ti EQUAL -1)
      list(APPEND _problems "${_t} has no layer in cmake/QVLayers.cmake")
      continue()
    endif()
    get_target_property(_links ${_t} LINK_LIBRARIES)
    if(_links)
      foreach(_l IN LISTS _links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
        if(TARGET "${_l}")
          qv_layer_link_problem("${QV_LAYERS}" "${_allowed}" ${_t} ${_l} _p)
          if(_p)
            list(APPEND _problems "${_p}")
          endif()
        endif()
      endforeach()
    endif()
    get_target_property(_dir ${_t} SOURCE_DIR)
    get_target_property(_srcs ${_t} SOURCES)
    set(_files)
    foreach(_s IN LISTS _srcs)
      if(_s MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _abs)
      list(APPEND _files "\"${_abs}\"")
    endforeach()
    list(JOIN _files ", " _files)
    string(APPEND _json "${_sep}\n    \"${_t}\": [${_files}]")
    set(_sep ",")
  endforeach()
  string(APPEND _json "\n  }\n}\n")
  if(_problems)
    list(JOIN _problems "\n  " _text)
    message(FATAL_ERROR "Libraries that break the layer order (cmake/QVLayers.cmake):\n  ${_text}")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/qv-layers.json "${_json}")
endfunction()
