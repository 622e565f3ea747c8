// The import data of a product.
#pragma once

class TImpostosImportacao {
public:
    // Import duty (II) rate (%).
    double AliquotaII = 0;
};
