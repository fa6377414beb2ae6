/* Layout of a .COM program: one segment, the file loaded at 100h after the
   PSP, then the BSS, the near heap and, at the top, the stack. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x2000;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.* .data.rel.ro .data.rel.ro.*) }
  .data : { *(.data .data.*) }
  /* Dynamic initialisation is not run: every global must be constant-initialised. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  __image_end = .;
  .bss (NOLOAD) : ALIGN(4) { __bss_start = .; *(.bss .bss.* COMMON) . = ALIGN(4); __bss_end = .; }
  __heap_start = __bss_end;
  __stack_top = 0xFFFC;
  __heap_end = __stack_top - STACK_SIZE;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "a global needs dynamic initialisation; make it constant-initialised")
ASSERT(__heap_start + 0x400 <= __heap_end, "the program leaves no room for its heap and stack in 64 KiB")
