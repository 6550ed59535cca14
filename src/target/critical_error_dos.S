// The INT 24h handlers of the target file: DOS calls one of them when a device fails (a drive with no disk,
// a write-protected disk, a read fault), and without them would ask the sysop to abort, retry or fail. Each
// records the error and sets the flag that the file layer reads after every call, so the recorded error
// decides, not what the call returned. DS is whatever DOS left, so the values are reached through CS, which
// in a .COM is the program's one segment.
    .code16

    .section .bss.kestrel_critical, "aw", @nobits
    .globl kestrel_critical_flag, kestrel_critical_code, kestrel_extended_errors, kestrel_fail_allowed
kestrel_critical_flag:
    .byte 0
kestrel_extended_errors:    // DOS 3 or later: function 59h names the error
    .byte 0
kestrel_fail_allowed:       // DOS 3.1 or later: "fail" may be answered where AH allows it
    .byte 0
    .byte 0
kestrel_critical_code:      // the error as DOS's extended errors number it (the DI low byte plus 19)
    .word 0

    .text
    .globl kestrel_existence_handler, kestrel_access_handler

// The existence test's handler: the error counts as a missing file, and "ignore" lets the search return.
kestrel_existence_handler:
    call record
    mov $0, %al
    iret

// The handler for the open, the transfers and the close: "fail" where the system allows it, else "ignore".
kestrel_access_handler:
    call record
    mov $0, %al
    cmpb $0, %cs:kestrel_fail_allowed
    je 1f
    test $0x08, %ah
    jz 1f
    mov $3, %al
1:
    iret

record:
    movb $1, %cs:kestrel_critical_flag
    pushal
    and $0xff, %di
    add $19, %di
    mov %di, %cs:kestrel_critical_code
    cmpb $0, %cs:kestrel_extended_errors
    je 2f
    push %ds
    push %es
    mov $0x5900, %ax
    xor %bx, %bx
    int $0x21
    mov %ax, %cs:kestrel_critical_code
    pop %es
    pop %ds
2:
    popal
    ret
