# The libraries' layering, checked at configure time: a target may link targets of a lower tier or
# of its own tier, never one above it, and the three top tiers (the two programs and the host) never
# link each other. Each tier has its folder, and a target's CMakeLists.txt lies in its tier's
# folder, so the folders show the order. Tiers, lowest first:
#   platform      platform/            our Linux layers in place of the imported libraries
#   protocol      Common/Protocol/     the JSON protocol records
#   courier       Common/courier/      the typed framework requests, which carry protocol records
#   commonmethod  Common/CommonMethod/ pools, cron loop, notify centre, HTTP over IPC, ...
#   clientlayers  Common/ClientLayers/ the log viewer's client-service layers, on the common methods
#   visitor, logviewer, host           the programs and the host stand-in (visitor-service/,
#                                      log-viewer/, host/)
# A target of the project that no tier names fails the check too, so a new library gets its place.
set(vs_tiers platform protocol courier commonmethod clientlayers top)
set(vs_tier_platform keel osl ipcbridge rowkit schemashift blackbox minicsv qtsingleapplication
    vexaguimodel vexaguitoolkit)
set(vs_tier_protocol protocol)
set(vs_tier_courier courier)
set(vs_tier_commonmethod commonmethod)
set(vs_tier_clientlayers tessera toolbelt viewdeck)
set(vs_tier_top_visitor visitorcore visitorlogic VisitorService)
set(vs_tier_top_logviewer logdata logviewercore LogViewer)
set(vs_tier_top_host hostcore framework-host)

set(vs_folder_platform platform)
set(vs_folder_protocol Common/Protocol)
set(vs_folder_courier Common/courier)
set(vs_folder_commonmethod Common/CommonMethod)
set(vs_folder_clientlayers Common/ClientLayers)
set(vs_folder_top_visitor visitor-service)
set(vs_folder_top_logviewer log-viewer)
set(vs_folder_top_host host)

# Sets ${out_rank} and ${out_group} for target `name` (rank -1 when no tier names it).
function(vs_tier_of name out_rank out_group)
  set(rank 0)
  foreach(tier ${vs_tiers})
    if(tier STREQUAL "top")
      foreach(group visitor logviewer host)
        if(name IN_LIST vs_tier_top_${group})
          set(${out_rank} ${rank} PARENT_SCOPE)
          set(${out_group} top_${group} PARENT_SCOPE)
          return()
        endif()
      endforeach()
    elseif(name IN_LIST vs_tier_${tier})
      set(${out_rank} ${rank} PARENT_SCOPE)
      set(${out_group} ${tier} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out_rank} -1 PARENT_SCOPE)
  set(${out_group} "" PARENT_SCOPE)
endfunction()

# Collects the project's library and program targets below `dir`.
function(vs_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    vs_collect_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(vs_check_layering)
  set(problems "")
  foreach(dir platform Common visitor-service log-viewer host)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir})
      continue()
    endif()
    vs_collect_targets(${CMAKE_SOURCE_DIR}/${dir} targets)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY)$")
        continue()  # test plugins
      endif()
      if(target MATCHES "(test|Test|stand-in)")  # programs that only tests start
        continue()
      endif()
      vs_tier_of(${target} rank group)
      if(rank EQUAL -1)
        list(APPEND problems "${target} has no tier in cmake/Layering.cmake")
        continue()
      endif()
      get_target_property(target_dir ${target} SOURCE_DIR)
      file(RELATIVE_PATH target_dir ${CMAKE_SOURCE_DIR} ${target_dir})
      if(NOT "${target_dir}/" MATCHES "^${vs_folder_${group}}/")
        list(APPEND problems "${target} (${group}) lies in ${target_dir}/, outside ${vs_folder_${group}}/")
      endif()
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      if(NOT links)
        continue()
      endif()
      foreach(link ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        vs_tier_of("${link}" link_rank link_group)
        if(link_rank EQUAL -1)
          continue()  # a dependency from outside the project
        endif()
        if(link_group STREQUAL group)
          continue()
        endif()
        if(NOT link_rank LESS rank)
          list(APPEND problems "${target} (${group}) links ${link} (${link_group})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layering: links or folders against the order of the tiers:\n  ${text}")
  endif()
endfunction()

# Inside a program, folders that build on one another: each rule is "folder|include prefix", and no
# source or header below the folder may include a file under the prefix. The visitor service's
# folders, lowest first: DatabaseSession, Communication (the IPC link, the tasks that carry its calls,
# the command manager, the exit latch), Logic, Task, App. The tasks use the logic (the download
# manager), so the logic never includes a task: the observers get the functions that post their
# tasks from start-up (App/). In the log viewer, logical/ (the link to the framework, the command
# relay, the window provider, the fetches) lies below ui/ (the windows): start-up hands the window
# provider the functions that make the windows (ui/LogWindows.h).
set(vs_include_rules
    "visitor-service/DatabaseSession|Communication/"
    "visitor-service/DatabaseSession|Logic/"
    "visitor-service/DatabaseSession|Task/"
    "visitor-service/DatabaseSession|App/"
    "visitor-service/Communication|Logic/"
    "visitor-service/Communication|Task/"
    "visitor-service/Communication|App/"
    "visitor-service/Logic|Task/"
    "visitor-service/Logic|App/"
    "visitor-service/Task|App/"
    "log-viewer/logical|ui/")

function(vs_check_includes)
  set(problems "")
  foreach(rule ${vs_include_rules})
    string(REPLACE "|" ";" rule "${rule}")
    list(GET rule 0 folder)
    list(GET rule 1 prefix)
    # A check reading the folder as it is; no target's sources come from this list.
    file(GLOB_RECURSE files LIST_DIRECTORIES false
         ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file ${files})
      file(STRINGS ${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*\"${prefix}")
      if(hits)
        file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${file})
        list(APPEND problems "${name} includes ${prefix}")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layering: includes against the order of the folders:\n  ${text}")
  endif()
endfunction()
