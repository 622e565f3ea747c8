// The items of one sale kept by the IT-goods classifier; the list owns them.
#pragma once
#include "pricing/ljuitemfiscal.h"
#include "pricing/owninglist.h"

class TItemFiscalList : public OwningList<TItemFiscal> {};
