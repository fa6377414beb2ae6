# The interrupt hooks of KEYFEED.COM.
#
# Keyboard (16h): a waiting read (AH = 00h or 10h) or a look (01h or 11h)
# made by a program in conventional memory, outside DOS, is first shown to
# OnKeyWait (AH in KeyFunction); then the old handler runs.
# Multiplex (2Fh): a program's release of its time slice (AX = 1680h), the
# wait of a program with a mouse, is first shown to OnIdle; then the old
# handler runs.
# Both run on the hooks' own stack with DS = ES = SS = the helper's segment
# and every register kept.
# Mouse (33h): without MOUSE the reset says that no driver is there and
# every other call does nothing; with MOUSE the presses of the left and
# right buttons (function 05h) come from ScriptedPresses and every other
# call goes to the driver underneath (DOSBox's own).

        .code16
        .text

# Runs `handler` on the hook stack when the caller is a program in
# conventional memory, outside DOS, and no hook is running; then chains to
# the old handler at `old`.
.macro HOOKED handler, old
        pushw   %bp
        movw    %sp, %bp
        cmpw    $0xA000, 4(%bp)         # the caller's CS
        popw    %bp
        jae     9f
        cmpb    $0, %cs:Busy
        jne     9f
        pushw   %ds
        pushw   %bx
        ldsw    %cs:InDos, %bx
        cmpb    $0, (%bx)
        popw    %bx
        popw    %ds
        jne     9f

        movb    $1, %cs:Busy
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
        calll   \handler
        popfw
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movw    %cs:SavedSs, %ss
        movl    %cs:SavedEsp, %esp
        movb    $0, %cs:Busy
9:      ljmpw   *%cs:\old
.endm

        .globl  KeyboardHook
KeyboardHook:
        cmpb    $0x00, %ah
        je      1f
        cmpb    $0x10, %ah
        je      1f
        cmpb    $0x01, %ah
        je      1f
        cmpb    $0x11, %ah
        jne     2f
1:      movb    %ah, %cs:KeyFunction
        HOOKED  OnKeyWait, OldKeyboard
2:      ljmpw   *%cs:OldKeyboard

        .globl  MultiplexHook
MultiplexHook:
        cmpw    $0x1680, %ax
        jne     2f
        HOOKED  OnIdle, OldMultiplex
2:      ljmpw   *%cs:OldMultiplex

        .globl  MouseHook
MouseHook:
        cmpb    $0, %cs:MouseScripted
        jne     1f
        cmpw    $0x0000, %ax
        jne     2f
        xorw    %bx, %bx                # AX = 0: no driver
2:      iret
1:      cmpw    $0x0005, %ax
        jne     3f
        cmpw    $1, %bx
        ja      3f
        pushw   %si
        movw    %bx, %si
        shlw    $1, %si
        movw    %cs:ScriptedPresses(%si), %bx
        movw    $0, %cs:ScriptedPresses(%si)
        movw    %cs:ScriptedPressX(%si), %cx
        movw    %cs:ScriptedPressY(%si), %dx
        popw    %si
        xorw    %ax, %ax                # no button held down
        iret
3:      ljmpw   *%cs:OldMouse

        .data
        .globl  OldKeyboard, OldMultiplex, OldMouse, InDos, KeyFunction
        .globl  MouseScripted, ScriptedPresses, ScriptedPressX, ScriptedPressY
        .p2align 2
OldKeyboard:
        .word   0, 0
OldMultiplex:
        .word   0, 0
OldMouse:
        .word   0, 0
InDos:
        .word   0, 0
SavedEsp:
        .long   0
SavedSs:
        .word   0
ScriptedPresses:                        # left, right
        .word   0, 0
ScriptedPressX:
        .word   0, 0
ScriptedPressY:
        .word   0, 0
Busy:
        .byte   0
KeyFunction:
        .byte   0
MouseScripted:
        .byte   0

        .bss
        .p2align 2
HookStack:
        .space  2048
HookStackTop:

        .section .note.GNU-stack, "", @progbits
