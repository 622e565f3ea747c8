// PostgreSQL's type oids of the result columns the data layer reads.
#pragma once

namespace pgoid {
inline constexpr int kOidBool = 16, kOidBytea = 17, kOidInt8 = 20, kOidInt2 = 21, kOidRegproc = 24, kOidInt4 = 23,
                     kOidText = 25, kOidXid = 28, kOidCid = 29, kOidFloat4 = 700, kOidFloat8 = 701,
                     kOidAbstime = 702, kOidReltime = 703, kOidBpchar = 1042, kOidVarchar = 1043, kOidDate = 1082,
                     kOidTime = 1083, kOidTimestamp = 1114, kOidTimestamptz = 1184, kOidTimetz = 1266,
                     kOidNumeric = 1700, kOidBit = 1560, kOidVarbit = 1562, kOidVoid = 2278;
} // namespace pgoid
