/* What the link of kov leaves out of the file, beside what -s strips: the
   sections that nothing loads and no one reads from a stripped static
   binary. lld's own .comment note; the procedure records (.pdr) that LLVM
   writes for every MIPS function; the MIPS register-use records (.reginfo,
   .MIPS.options) and ABI marker sections (.mdebug.*), and the build
   attributes (.gnu.attributes) that GCC writes for MIPS: the kernel takes
   the floating-point mode from .MIPS.abiflags, which stays. The unwind
   records (.eh_frame) of libgcc's register save and restore routines,
   which 32-bit POWER's GCC build links, and the empty .eh_frame that
   GCC's 64-bit POWER link keeps (72 bytes of section header and name):
   nothing unwinds kov, and none of its own code has any. INSERT keeps the linker's own layout for
   everything else. */
SECTIONS {
    /DISCARD/ : {
        *(.comment) *(.pdr) *(.reginfo) *(.MIPS.options) *(.mdebug.*) *(.gnu.attributes)
        *(.eh_frame)
    }
}
INSERT AFTER .text;
