# Sanitizer builds: -DKELOMIRA_SANITIZE=address (with undefined) or =thread. They compile at -O1, as both
# sanitizers' own guides advise: it finds what -O2 finds, at half the compile time of the instrumented code.
set(KELOMIRA_SANITIZE "" CACHE STRING "address or thread")
if(KELOMIRA_SANITIZE STREQUAL "address" OR KELOMIRA_SANITIZE STREQUAL "thread")
    add_compile_options(-O1)
elseif(NOT KELOMIRA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KELOMIRA_SANITIZE is address, thread or empty, not ${KELOMIRA_SANITIZE}")
endif()
if(KELOMIRA_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(KELOMIRA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
endif()

# Fuzzing builds (clang): -DKELOMIRA_FUZZ=ON instruments everything for libFuzzer and builds the fuzz targets
# as fuzzing programs; otherwise they run over their corpora as tests.
option(KELOMIRA_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)
if(KELOMIRA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
