// The municipal (ISS) taxes of a service. Declared for the product's records; nothing in the
// program fills them, since no product is of the service kind.
#pragma once

class TImpostosMunicipais {
};
