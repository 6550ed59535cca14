// The start of KESTREL.COM. DOS loads the image at offset 100h of one segment and starts it there with
// CS = DS = ES = SS. The compiled code uses 32-bit registers, so the processor is checked first with
// instructions that an 8086 runs as well; then .bss is cleared, the whole of ESP is set (the code addresses the
// stack through ESP, so its high half must be 0), and the program runs. Its status ends the program.
    .code16
    .section .startup, "ax", @progbits
    .globl _start
_start:
    cld
    // An 8086 or 8088 keeps bits 12 to 15 of FLAGS set; an 80286 in real mode keeps them clear.
    pushf
    pop %bx
    mov %bx, %ax
    and $0x0fff, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xf000, %ax
    cmp $0xf000, %ax
    je .Lold_processor
    mov %bx, %ax
    or $0xf000, %ax
    push %ax
    popf
    pushf
    pop %ax
    push %bx
    popf
    test $0xf000, %ax
    jz .Lold_processor

    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    xor %al, %al
    rep stosb

    movzwl %sp, %esp
    calll kestrel_runtime_begin
    // main(0, nullptr), arguments in EAX and EDX, under the C++ name that a freestanding compile gives it;
    // the command tail is read from the PSP.
    xorl %eax, %eax
    xorl %edx, %edx
    calll _Z4mainiPPc
    mov $0x4c, %ah
    int $0x21

.Lold_processor:
    mov $.Lold_processor_line, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4cff, %ax
    int $0x21

.Lold_processor_line:
    .ascii "KESTREL needs an 80386 or a later processor.\r\n$"
