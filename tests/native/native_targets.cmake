# The product's plain code, natively: each subject a library, its files
# named as the product names them (product_files.cmake finds them).

# native_library(NAME SOURCES... [LIBS ...]): a library of product files,
# with libFuzzer's coverage counters.
function(native_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    product_sources(paths ${ARG_SOURCES})
    add_library(${name} STATIC ${paths})
    target_include_directories(${name} PUBLIC ${PRODUCT_INCLUDE_DIRS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# The trigger file format without the platform's file calls, and the
# rules of what a valid trigger is.
native_library(native_triggerfile SOURCES trigger_field.cpp trigger_reading.cpp)
native_library(native_save_rules SOURCES save_checks.cpp LIBS native_triggerfile)

# The plug-in's texts, binding, index, registry and replies. The registry
# reads each trigger through ReadTriggerFile, which its user defines (the
# tests and harnesses over files in memory).
native_library(native_trigger_texts SOURCES trigger_texts.cpp)
native_library(native_plugin
    SOURCES host_api.cpp trigger_index.cpp trigger_registry.cpp trigger_reply.cpp
    LIBS native_trigger_texts native_triggerfile)

# The trigger folder's rules that need no Windows: which command words
# hubs take, the verdicts' reasons, the warnings and notes.
native_library(native_shown_text SOURCES shown_text.cpp)
native_library(native_triggerfolder_rules
    SOURCES command_word_rule.cpp entry_texts.cpp trigger_verdict.cpp trigger_warnings.cpp unread_entry_text.cpp
    LIBS native_triggerfile native_shown_text)

# The preview hub's protocol texts, queues, options and registrations.
native_library(native_previewhub
    SOURCES nmdc_text.cpp lock_key.cpp log_text.cpp hub_log.cpp console_lines.cpp output_queue.cpp hub_options.cpp
            registrations.cpp
    LIBS native_triggerfolder_rules)

# Files in memory for the reader, and ReadTriggerFile over them.
add_library(native_support STATIC ${CMAKE_CURRENT_LIST_DIR}/support/memory_file.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/support/allocation_failure.cpp)
target_include_directories(native_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(native_support PUBLIC native_triggerfile)

# A host for the plug-in's code in the same process.
add_library(native_fake_host STATIC ${CMAKE_CURRENT_LIST_DIR}/support/fake_host.cpp)
target_link_libraries(native_fake_host PUBLIC native_support)

# The preview hub's sessions, rounds, bounds and host functions: everything
# of the hub but its sockets, its console and the plug-in's loading. Its log
# goes where the test's HubState points it.
native_library(native_hub_session
    SOURCES bot_text.cpp client.cpp command_dispatch.cpp host_functions.cpp hub_round.cpp hub_state.cpp nmdc_session.cpp
            queue_bounds.cpp
    LIBS native_previewhub)
