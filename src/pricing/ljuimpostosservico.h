// The data of a service item. Declared for the product's records; nothing in the program
// fills it, since no product is of the service kind.
#pragma once

class TImpostosServico {
};
