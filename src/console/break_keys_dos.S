// The Ctrl-C and Ctrl-Break handlers of the console: without them DOS would end the program halfway (INT 23h)
// or turn Ctrl-Break into its own Ctrl-C (INT 1Bh). Each only notes the key for the keyboard reader, which
// hands it to the dialogue as byte 3, or as 0 and 0, when DOS or the BIOS took the key itself. DS is whatever
// was in force, so the values are reached through CS, the program's one segment.
    .code16

    .section .bss.kestrel_break_keys, "aw", @nobits
    .globl kestrel_ctrl_c_seen, kestrel_break_seen
kestrel_ctrl_c_seen:
    .byte 0
kestrel_break_seen:
    .byte 0

    .text
    .globl kestrel_ctrl_c_handler, kestrel_break_handler

// INT 23h: returning with IRET tells DOS to go on with the program.
kestrel_ctrl_c_handler:
    movb $1, %cs:kestrel_ctrl_c_seen
    iret

// INT 1Bh, called by the BIOS keyboard interrupt.
kestrel_break_handler:
    movb $1, %cs:kestrel_break_seen
    iret
