# Sanitizer builds: -DKELOMIRA_SANITIZE=address (with undefined) or =thread. ThreadSanitizer's tree compiles
# at -O1, as its guide advises: it finds what -O2 finds, at half the compile time of the instrumented code.
# The AddressSanitizer tree compiles at -Og, which cost its tests no time against -O1 and takes a sixth off
# its compile.
set(KELOMIRA_SANITIZE "" CACHE STRING "address or thread")
if(KELOMIRA_SANITIZE STREQUAL "address")
    add_compile_options(-Og)
elseif(KELOMIRA_SANITIZE STREQUAL "thread")
    add_compile_options(-O1)
elseif(NOT KELOMIRA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KELOMIRA_SANITIZE is address, thread or empty, not ${KELOMIRA_SANITIZE}")
endif()
# Five of the undefined-behaviour checks are left out: together they doubled the tree's compile time. A null
# pointer read or written stops the program under AddressSanitizer anyway; x86-64 and arm64 read unaligned data
# as they read aligned data; the nonnull attributes are glibc's, whose functions take a null with a length of
# zero; the dynamic type checks (vptr), the costliest, instrument every member access through a class with
# virtual functions, and a wrong downcast they would name mostly shows as a bad read under AddressSanitizer too.
if(KELOMIRA_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize=alignment,null,vptr,nonnull-attribute,returns-nonnull-attribute)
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
