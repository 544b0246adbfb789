// The version text around the name of the processor the tool was built for
// (as uname -m names it): kept here alone, for the tool and its tests.
#pragma once

#define KOV_VERSION_TEXT(cpu)                                                              \
    "drelk-kov 3.0 pure VEK " cpu " Linux \u00b7 A +short \u00b7 NO children \u00b7 "   \
    "QUIRN/BROFT/DRUMVOKE\n"
