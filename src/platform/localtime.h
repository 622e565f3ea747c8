// The process's local time zone.
#pragma once

// With TZ unset, the C library reads the zone file again (a stat of /etc/localtime) at every
// conversion of a local date and time, so each timestamp a dataset reads cost a system call.
// Naming the system's zone file in TZ keeps the same zone and reads it once. Does nothing when
// TZ is set (also to empty, which means UTC) or when the system has no zone file.
void UseSystemTimeZoneFile();
