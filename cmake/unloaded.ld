/* What the link of kov leaves out of the file, beside what -s strips: the
   sections that nothing loads and no one reads from a stripped static
   binary. lld's own .comment note; the procedure records (.pdr) that LLVM
   writes for every MIPS function; the MIPS register-use records (.reginfo,
   .MIPS.options) and ABI marker sections (.mdebug.*), and the build
   attributes (.gnu.attributes) that GCC writes for MIPS: the kernel takes
   the floating-point mode from .MIPS.abiflags, which stays. INSERT keeps
   the linker's own layout for everything else. */
SECTIONS {
    /DISCARD/ : {
        *(.comment) *(.pdr) *(.reginfo) *(.MIPS.options) *(.mdebug.*) *(.gnu.attributes)
    }
}
INSERT AFTER .text;
