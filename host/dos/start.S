# The start of a .COM program built with g++ -m16. DOS loads the file at
# offset 100h of a segment that holds the PSP at offset 0 and gives it all
# free memory. This code
#   - refuses to run on a processor older than the 386 (the compiled code
#     is 32-bit code with operand prefixes),
#   - keeps the 64 KiB of its own segment and gives the rest back to DOS,
#   - puts the stack at the top of the segment with the upper half of ESP
#     clear, zeroes the BSS,
#   - and calls ComMain, which never returns.

        .code16
        .section .start, "ax"
        .globl _start
_start:
        cld
        # An 8086 keeps FLAGS bits 12-15 set; a 286 in real mode keeps
        # bits 12-14 clear. The flags as they came are put back after.
        pushfw
        pushfw
        popw    %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      .Lno386
        movw    $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0x7000, %ax
        jz      .Lno386
        popfw

        # PSP:0002 is the first segment past the program's memory.
        movw    0x0002, %ax
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $0x1000, %ax
        jb      .Lnomemory
        movb    $0x4A, %ah              # resize the block at ES (the PSP)
        movw    $0x1000, %bx
        int     $0x21

        movl    $__stack_top, %esp
        xorl    %ebp, %ebp
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   ComMain
        movw    $0x4C00, %ax
        int     $0x21

.Lno386:
        movw    $.Lno386text, %dx
        jmp     .Lrefuse
.Lnomemory:
        movw    $.Lnomemorytext, %dx
.Lrefuse:
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C08, %ax
        int     $0x21

.Lno386text:
        .ascii  "This program needs a 386 or later.\r\n$"
.Lnomemorytext:
        .ascii  "Not enough memory to run this program.\r\n$"

        .section .note.GNU-stack, "", @progbits
