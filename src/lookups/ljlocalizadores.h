// The lookup dialogs that screens of every subsystem call to pick a partner, a product, a grade
// item or a DAV. Each dialog installs its entry here when it is created at start-up; a screen
// calls the entry and never includes the dialog itself. An entry that no dialog has installed
// tells the user that the search is not available and finds nothing.
#pragma once
#include <QString>
#include <functional>

struct Localizadores {
    // Producers (TV_MAR) and suppliers (TV_FOR): true when the typed key exists or the user picks
    // one in the dialog; the key comes back in the arguments; false when cancelled.
    std::function<bool(QString &filcli, QString &codcli)> LocalizaProdutor;
    std::function<bool(QString &filcli, QString &codcli)> LocalizaFornecedor;
    // Grade items: true when the typed reference is found directly or the user picks one; the
    // reference comes back in the argument. With aceitaBasicaEBarras a basic reference or a
    // barcode is also a direct hit when it names one item (its grade reference comes back);
    // one that names several opens the dialog on them.
    std::function<bool(QString &refpro, bool aceitaBasicaEBarras)> LocalizaGrade;
    // Products ("Pesquisa produtos"): true when found directly or chosen.
    std::function<bool(QString &filmat, QString &codmat, bool excluiServicos, bool somenteServicos)> LocalizaProduto;
    // The DAV search "Pesquisa DAV/Pré-Venda", shown modally: true when the user confirmed a row;
    // the DAV's branch and number come back in the arguments.
    std::function<bool(QString &codfil, QString &numped)> LocalizaOrcamento;
    // Lots ("Pesquisa lote"), by lot number for a grade item: true when a lot was found or
    // chosen; false with every argument blanked.
    std::function<bool(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor,
                       QString &ultnom, QString &filmat, QString &codmat, QString &numlot, QString &codcor,
                       QString &codtam, bool abreMesmoAssim)>
        LocalizaLote;
    // Issued notes ("Busca de Notas Fiscais Emitidas"): true when the typed key names one
    // document or one was chosen; the key and its counter come back in the arguments.
    std::function<bool(QString &codfil, QString &codser, QString &numecf, QString &numnot, int &cnt_ro)> AbreLocalizaNF;
    // Load manifests ("Localização de Romaneios"): true at once when the branch and the number
    // (right-aligned to 10) name a manifest, else when one is chosen in the dialog; its key
    // comes back in the arguments; false when cancelled.
    std::function<bool(QString &codfil, QString &sequen)> LocalizaRomaneio;
};

// The program's lookup entries.
Localizadores &LocalizadoresPrograma();

// Calls an entry, or tells the user the search is not available when no dialog installed it.
bool LocalizaProdutor(QString &filcli, QString &codcli);
bool LocalizaFornecedor(QString &filcli, QString &codcli);
bool LocalizaGrade(QString &refpro, bool aceitaBasicaEBarras);
bool LocalizaProduto(QString &filmat, QString &codmat, bool excluiServicos = false, bool somenteServicos = false);
bool LocalizaOrcamento(QString &codfil, QString &numped);
bool LocalizaLote(QString &codfil, QString &sequen, QString &filfor, QString &codfor, QString &nomfor, QString &ultnom,
                  QString &filmat, QString &codmat, QString &numlot, QString &codcor, QString &codtam,
                  bool abreMesmoAssim);
bool AbreLocalizaNF(QString &codfil, QString &codser, QString &numecf, QString &numnot, int &cnt_ro);
bool LocalizaRomaneio(QString &codfil, QString &sequen);
