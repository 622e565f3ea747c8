// The tax calculator's skeleton: the steps of a calculation as virtual operations, with the
// steps every calculator shares (validation, sharing of the document amounts over the
// items, totals, the checks after the calculation and the legal texts). The sales and the
// import calculators derive from it and override the steps they calculate.
#pragma once
#include "pricing/ljuimpostosconfiguracoes.h"
#include "pricing/ljuimpostosdocumento.h"

class TImpostos;

class TCalculoImpostosClass {
public:
    explicit TCalculoImpostosClass(TImpostos *impostos);
    TCalculoImpostosClass(const TCalculoImpostosClass &) = delete;
    TCalculoImpostosClass &operator=(const TCalculoImpostosClass &) = delete;

    // The 46 operations, declared in the order of their slots (0 to 45); an operation whose
    // base behaviour is not described below does nothing here.

    // 0. Clears the item's own ICMS figures (both bases and both values), its ST base and
    // value, and its FCP base and value, each when asked; nothing for a null item.
    virtual void LimpaValores(TImpostosItemDocumento *item, bool icms, bool st, bool fcp);
    // 1. The item's profit: 0 here.
    virtual double CalculaLucro(TImpostosItemDocumento *item, TImpostosDocumento *documento);
    // 2. Checks the document, the switches and the header records, adding a message for each
    // failure; true when none failed.
    virtual bool Valida();
    // 3. With the CEST check switched on: every product item without CEST whose ICMS CST
    // carries ST ("010", "030", "060", "070", "201", "202", "203", "500", or "090"/"900" with
    // an ST value) gets a message.
    virtual void ValidaCEST();
    // 4. With the IPI classification check switched on: every product item whose IPI
    // classification code does not fit its IPI CST gets a message.
    virtual void ValidaCodEnquadramentoIPI();
    virtual void ValidaAliquotaICMS();                  // 5
    virtual void DefineContribuinte();                  // 6
    virtual void DefineConsumidorFinal();               // 7
    virtual void DefineOperacaoInterna();               // 8
    virtual void DefineDestaqueIPI();                   // 9
    virtual void DefineDeducaoICMSProprio();            // 10
    // 11. PermiteCredito: a Simples issuer (regime 0) that may pass credit, selling to a
    // receiver that is neither a final consumer nor a Simples company.
    virtual void DefinePermiteCredito();
    virtual void DefineIEIsenta();                      // 12
    virtual void DefineDiferimento();                   // 13
    virtual void DefineModoST();                        // 14
    virtual void DefineTipoICMS();                      // 15
    virtual void DefineMVA();                           // 16
    virtual void DefineReducaoST();                     // 17
    virtual void DefineAliquotaST();                    // 18
    virtual void DefineReducaoICMS();                   // 19
    virtual void DefineAliquotaICMS();                  // 20
    // 21. The document's tax totals, then its value totals.
    virtual void Totaliza();
    // 22-26. Share a document amount over the items in proportion to their PrecoVenda, each
    // share rounded to cents; the cent left over goes to the first item (for a discount or
    // increase, the first item not on promotion), so the shares add up to the amount.
    virtual void RateiaDescontoAcrescimo();
    virtual void RateiaOutrasDespesas();
    virtual void RateiaFrete();
    virtual void RateiaSeguro();
    virtual void RateiaValorFixo();
    // 27. With the document's Rateia: the five shares above; else the document amounts
    // become the sums of the items' shares.
    virtual void Rateia();
    virtual void DefineDocumento();                     // 28
    virtual void DefineItens();                         // 29
    virtual void CalculaBases();                        // 30
    virtual void CalculaICMS();                         // 31
    virtual void CalculaICMSST();                       // 32
    virtual void CalculaSTRetido(TImpostosItemDocumento *item);   // 33
    virtual void DefineCSTICMS();                       // 34
    virtual void DefineCSTIPI();                        // 35
    virtual void DefineCSTPIS();                        // 36
    virtual void DefineCSTCOFINS();                     // 37
    virtual void DefineCFOP();                          // 38
    virtual void CalculaIPI();                          // 39
    virtual void CalculaPISCOFINS();                    // 40
    virtual void CalculaRetencoes();                    // 41
    virtual void CalculaISS();                          // 42
    // 43. The legal texts of the document (and the items' retained-ST texts), written anew.
    virtual void GeraObservacoes();
    // 44. Valida, Rateia, DefineDocumento, DefineItens; then an error listing the collected
    // messages when there are any. A document too incomplete to share its amounts stops
    // right after Valida.
    virtual void Calcular();
    // 45. ValidaCEST, ValidaCodEnquadramentoIPI and ValidaAliquotaICMS.
    virtual void ValidaResultado();

    virtual ~TCalculoImpostosClass();

    // The facade that created the calculator, the document and the switches (none owned).
    TImpostos *Impostos;
    TImpostosDocumento *FDocumento = nullptr;
    TImpostosConfiguracoes *FConfiguracoes = nullptr;

protected:
    // Whether the document, the switches, the header records, the item list and every item's
    // product exist: the steps after Valida read them all.
    bool CanCalculate() const;
    // Raises a TLojaraException whose text is the collector's messages (at most 999).
    [[noreturn]] static void RaiseCollectedMessages();
    // Raises the collected messages when there are any.
    static void RaiseWhenMessages();
};
