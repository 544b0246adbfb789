/* What an lld link of kov leaves out of the file, beside what -s strips:
   sections that nothing loads. INSERT keeps lld's own layout for the rest. */
SECTIONS {
    /DISCARD/ : { *(.comment) *(.pdr) *(.mdebug.*) }
}
INSERT AFTER .text;
