// A stand-in for DOS's side of a critical error, for CRIT.COM: hooked in front of INT 21h, it answers the one
// function it is set to fail as DOS does when a device fails: it calls INT 24h with the error's flags in AH
// and its code in DI, notes the handler's answer, and returns as DOS would (success after "ignore", carry and
// error 83 after "fail"). Function 59h, the extended error, then gives the error set here, and function 30h
// the version set here. Every other call goes on to DOS.
    .code16

    .section .bss.kestrel_fake_dos, "aw", @nobits
    .globl fake_function, fake_flags, fake_code, fake_answer, fake_extended, fake_version, fake_dos, fake_fired
fake_dos:           // DOS's own INT 21h, offset and segment
    .long 0
fake_extended:
    .word 0
fake_version:       // AX as function 30h gives it; 0: DOS's own
    .word 0
fake_function:
    .byte 0
fake_flags:
    .byte 0
fake_code:
    .byte 0
fake_answer:        // the handler's answer; 0FFh until it was called
    .byte 0
fake_fired:
    .byte 0

    .text
    .globl fake_int21
fake_int21:
    cmp %cs:fake_function, %ah
    je .Lcritical
    cmp $0x30, %ah
    je .Lversion
    cmp $0x59, %ah
    jne .Ldos
    cmpb $0, %cs:fake_fired
    je .Ldos
    mov %cs:fake_extended, %ax
    iret
.Lversion:
    cmpw $0, %cs:fake_version
    je .Ldos
    mov %cs:fake_version, %ax
    iret
.Ldos:
    ljmp *%cs:fake_dos
.Lcritical:
    movb $1, %cs:fake_fired
    push %ax
    push %di
    mov %cs:fake_flags, %ah
    movzbw %cs:fake_code, %di
    int $0x24
    mov %al, %cs:fake_answer
    pop %di
    cmp $3, %al
    pop %ax
    jne 1f
    // "fail": the carry flag in the caller's FLAGS, error 83
    mov $83, %ax
    push %bp
    mov %sp, %bp
    orw $1, 6(%bp)
    pop %bp
1:
    iret
