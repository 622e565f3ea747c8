#include "pricing/ljucalculoimpostosvenda.h"

void TCalculoImpostosVenda::Calcular()
{
    TCalculoImpostosClass::Calcular();
    DefineCSTICMS();
    DefineCSTIPI();
    DefineCSTPIS();
    DefineCSTCOFINS();
    CalculaIPI();
    CalculaDIFAL();
    CalculaICMS();
    CalculaICMSST();
    DefineCFOP();
    CalculaISS();
    CalculaPISCOFINS();
    CalculaRetencoes();
    Totaliza();
    GeraObservacoes();
}

void TCalculoImpostosVenda::DefineDocumento()
{
    TCalculoImpostosClass::DefineDocumento();
    DefineIEIsenta();
    DefineContribuinte();
    DefineConsumidorFinal();
    DefineOperacaoInterna();
    DefineDestaqueIPI();
    DefineDeducaoICMSProprio();
    DefinePermiteCredito();
}

void TCalculoImpostosVenda::DefineItens()
{
    TCalculoImpostosClass::DefineItens();
    DefineDiferimento();
    DefineTipoICMS();
    DefineModoST();
    DefineMVA();
    DefineReducaoST();
    DefineAliquotaST();
    DefineReducaoICMS();
    DefineAliquotaICMS();
}

void TCalculoImpostosVenda::CalculaDIFAL() {}
