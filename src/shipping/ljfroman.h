// "Romaneios": the load manifest screen. A manifest is one vehicle trip: a header with the
// driver, the carrier, the plate, the freight and observations, and the sales notes that travel
// on it. The user chooses a manifest by branch and number (or through the manifest search),
// or starts a new one, edits it, reopens a closed one within 48 hours of its closing, and
// saves or drops the changes. The screen is either choosing (the branch and number boxes
// active) or editing (the pages active). The page "Notas Fiscais" holds the manifest's notes:
// typed and verified against the sales and the other manifests, or imported from the NF group
// dialog; cancelled and reactivated, marked delivered. The save writes header and notes in one
// transaction and may print the driver's sheet after it.
#pragma once
#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QModelIndex>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace Ui {
class TfrmRomaneio;
}
class QAction;
class TdmRomaneio;
class TRBPopupMenu;

class TfrmRomaneio : public QWidget {
    Q_OBJECT
public:
    // Opens the header and the lines once with empty keys; when they cannot be opened shows
    // "Falha na abertura da tabela." with the server's text and raises EAbort.
    explicit TfrmRomaneio(QWidget *parent = nullptr);
    ~TfrmRomaneio() override;

    TdmRomaneio &Dados() const { return *dm_; }
    bool Editando() const { return editando_; }

    // Opens the manifest named by EditFilial/EditCodigo (number trimmed and right-aligned with
    // blanks to 10), or creates it with that key when novo; then the editing state.
    void LeRomaneio(bool novo);
    // The screen states: the choosing/editing switch, the colours of the idle screen, and the
    // editable or read-only editing state.
    void HabilitaCodigo(bool editando);
    void AlteraCores(bool ocioso);
    void HabilitaEdicao(bool editavel);
    // The driver or carrier lookup (the dialog at once for an empty key): on success the key,
    // the role letter and the names.
    bool ConfirmaMot(const QString &filcli, const QString &codcli);
    bool ConfirmaTra(const QString &filcli, const QString &codcli);
    // True when TT_VEI holds the plate for the carrier on screen.
    bool VerificaVeiculo(const QString &placa) const;
    bool VerificaPermissao163() const;
    // The other manifest holding the sale on an active line ("branch/number"), empty when none.
    void VerificaJaVinculado(const QString &filven, const QString &seqven, QString &romaneio) const;
    // The save: checks the header and every line, asks a supervisor for lines un-delivered or
    // cancelled by a user without permission 163, then writes header and lines in one
    // transaction; true when everything was written. A refused or failed save writes nothing
    // and keeps every change on the screen. After the save the sheet is printed when asked.
    bool GravaRom();
    // True while the header or the lines hold changes not saved.
    bool TemAlteracoes() const;

    // --- the notes (page "Notas Fiscais")
    // The verification of the current line against the sales and the manifests: true when one
    // of its four sale boxes is still empty or the sale may go on this manifest. With aplica the
    // line takes what it shows of the sale, or loses it when refused.
    bool verificaItem(bool aplica);
    // Fills the current line from its sale (copiaDocumento: the series, ECF and number too).
    void BuscaVenda(bool copiaDocumento);
    // Empties what the current line shows of its sale.
    void LimpaColunas();
    // True when the current line misses a sale box (after showing which).
    bool VerificaCamposItem();
    // Makes the columns filled from a sale writable (true) or read only again (false).
    void HabilitaCampos(bool habilita);
    // "Grupo NF" (F6): the notes marked in the NF group dialog become new lines.
    void BtnGrupoClick();
    // The side bar: add, remove, cancel or reactivate a line; the delivery marks; "Aplicar".
    void BtnIncluiClick();
    void BtnExcluiClick();
    void BtnAtivaClick();
    void BtnInverteClick();
    void BtnMarcaClick();
    void BtnDesmarcaClick();
    void BtnAplicarClick();

    // --- saving and printing
    // The drop-down menu of "O&K": "Salva", "Salva e Imprime" with "Padrão" and the layout files.
    TRBPopupMenu *MenuGravacao() const { return PopupMenu_; }
    // Whether the next save prints the sheet, and with which layout file (empty: "Padrão").
    bool ImprimeAposGravar() const { return imprimir_; }
    const QString &LayoutEscolhido() const { return layout_; }
    // Prints the saved manifest through the report viewer; a manifest without a note to print
    // only says so.
    void ImprimeRomaneio();

    // The buttons of the top bar.
    void BtnBuscaClick();
    void BtnNovoClick();
    void BtnReabrirClick();
    void BtnDesfazClick();
    void OkBtnClick();
    // Leaving the driver and carrier codes, the plate and the freight.
    void DBCODMOTExit();
    void DBCODTRAExit();
    void DBVeiculoExit();
    void DBVLRFREExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void ConfiguraGradeLog();
    void MontaMenuGravacao();
    void EscolheGravacao(bool imprime, const QString &layout);
    QString Novo() const;
    // A line being typed is posted; a new line left blank is dropped.
    void TerminaEdicaoItens();
    // A new blank line, current, to be typed into.
    void NovaLinha();
    // After a line was posted: a sale box changed on a line not yet stored is verified.
    void TrataAlteracaoItem();
    void GuardaChaveDigitada();
    void LinhaMudou();
    void MostraPaginaNotas();
    void FiltraLog();
    void SaiuDaCelula(const QModelIndex &atual, const QModelIndex &anterior);
    void ImportaNotas(bool preencheLinhaAtual);
    // True when a line other than the one given (1-based; 0 none) holds the sale actively.
    bool VendaNoRomaneio(const QString &filven, const QString &seqven, int exceto) const;
    // Sets the field of the current line, the line put into edit when it is not.
    void DefineCampoItem(const QString &campo, const QVariant &valor);
    // Walks every line (current line kept) under the hourglass.
    void ParaCadaLinha(const std::function<void()> &acao);
    bool LinhaGuardada() const;
    // The save's text for a line whose sale another manifest holds.
    QString MensagemVinculada(const QString &romaneio) const;
    QStringList NotasEmOutroRomaneio();
    // The new lines whose sale another station stored on this manifest meanwhile, with the
    // save's text.
    QStringList NotasGravadasEmOutraEstacao();
    // The note of the current line as the messages name it: branch-series-ECF/number.
    QString NotaDaLinha() const;
    static QString MensagemNotaRepetida(const QString &nota);
    QStringList NotasRepetidas();
    void ConfiguraGradeItens();
    void FormataValores();
    void AbreNomes();
    void MostraObservacao();
    void GravaObservacao();
    void PoeEmEdicao();
    QString Estado() const;
    void VoltaEscolha();

    Ui::TfrmRomaneio *ui;
    TdmRomaneio *dm_;
    bool editando_ = false;
    bool mostrado_ = false;
    bool mostrandoObservacao_ = false;

    // the notes
    bool importando_ = false;      // the NF group import runs
    bool verificando_ = false;     // the screen itself writes the line: no verification
    bool ultimaVerificacaoOk_ = false;
    QStringList chaveDigitada_;    // the sale boxes of the current line before the edit
    QString logFilven_, logSeqven_, logSeqcan_;

    // saving and printing
    TRBPopupMenu *PopupMenu_ = nullptr;
    QAction *MenuItemSalva_ = nullptr;
    QAction *MenuItemSalvaImprime_ = nullptr;
    QAction *MenuItemPadrao_ = nullptr;
    bool imprimir_ = false;
    QString layout_;
};
extern TfrmRomaneio *frmRomaneio;

// Registers the manifest screen ("frmRomaneio") and its data module ("dmRomaneio").
void RegistraFormulariosRomaneio();
