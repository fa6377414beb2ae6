# The keyboard interrupt (16h) hook of KEYFEED.COM. A waiting read (AH = 00h
# or 10h) or a look (01h or 11h) made by a program in conventional memory,
# outside DOS, is first shown to OnKeyWait (AH in KeyFunction), on the
# hook's own stack with DS = ES = SS = the helper's segment and every
# register kept; then the old handler runs.

        .code16
        .text
        .globl  KeyboardHook
KeyboardHook:
        cmpb    $0x00, %ah
        je      1f
        cmpb    $0x10, %ah
        je      1f
        cmpb    $0x01, %ah
        je      1f
        cmpb    $0x11, %ah
        jne     .Lchain
1:      pushw   %bp
        movw    %sp, %bp
        cmpw    $0xA000, 4(%bp)         # the caller's CS
        popw    %bp
        jae     .Lchain
        cmpb    $0, %cs:Busy
        jne     .Lchain
        pushw   %ds
        pushw   %bx
        ldsw    %cs:InDos, %bx
        cmpb    $0, (%bx)
        popw    %bx
        popw    %ds
        jne     .Lchain

        movb    $1, %cs:Busy
        movb    %ah, %cs:KeyFunction
        movw    %ss, %cs:SavedSs
        movl    %esp, %cs:SavedEsp
        pushw   %cs
        popw    %ss
        movl    $HookStackTop, %esp
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfw
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        cld
        calll   OnKeyWait
        popfw
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movw    %cs:SavedSs, %ss
        movl    %cs:SavedEsp, %esp
        movb    $0, %cs:Busy
.Lchain:
        ljmpw   *%cs:OldKeyboard

        .data
        .globl  OldKeyboard, InDos, KeyFunction
        .p2align 2
OldKeyboard:
        .word   0, 0
InDos:
        .word   0, 0
SavedEsp:
        .long   0
SavedSs:
        .word   0
Busy:
        .byte   0
KeyFunction:
        .byte   0

        .bss
        .p2align 2
HookStack:
        .space  2048
HookStackTop:

        .section .note.GNU-stack, "", @progbits
