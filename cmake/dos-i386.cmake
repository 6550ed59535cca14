# KESTREL.COM for MS-DOS: clang emits 16-bit real-mode code for the 80386 (the Linux triple lets it find the
# 32-bit C++ headers of g++-multilib; nothing of the C library is linked), ld.lld links a flat image for
# offset 100h. Used as the toolchain file of the build-dos tree; scripts/build-dos is the one command.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KESTREL_PLATFORM dos)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_CXX_COMPILER_TARGET i386-linux-gnu)
set(CMAKE_ASM_COMPILER_TARGET i386-linux-gnu)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -mregparm=3 -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-delete-null-pointer-checks -fno-c++-static-destructors -nostdlib \
-ffunction-sections -fdata-sections -flto")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz" CACHE STRING "")
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "")

# A .COM is one flat image: the linker script places the start-up at 100h, then code, data and .bss.
set(KESTREL_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../src/dos_runtime/com.ld)
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld.lld -m elf_i386 -T ${KESTREL_DOS_LINKER_SCRIPT} --gc-sections --oformat=binary -Map=<TARGET>.map \
<OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
