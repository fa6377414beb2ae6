# The program's own handlers of the DOS critical-error interrupt (24h) and
# the break interrupt (23h). DOS puts both vectors back when the program
# ends.

        .code16
        .text

# A critical error: no question to the user. The handler keeps the
# critical-error number (low byte of DI) in CriticalError, with bit 8 set to
# say that one happened, and answers Fail, so that the DOS call fails at
# once.
        .globl  CriticalErrorHandler
CriticalErrorHandler:
        pushw   %ax
        movw    %di, %ax
        movb    $1, %ah
        movw    %ax, %cs:CriticalError
        popw    %ax
        movb    $3, %al
        iret

# Ctrl-C and Ctrl-Break do not end the program: the interrupted DOS call
# goes on.
        .globl  BreakHandler
BreakHandler:
        iret

        .data
        .globl  CriticalError
        .p2align 1
CriticalError:
        .word   0

        .section .note.GNU-stack, "", @progbits
