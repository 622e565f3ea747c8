// "Romaneios": the load manifest screen. A manifest is one vehicle trip: a header with the
// driver, the carrier, the plate, the freight and observations, and the sales notes that travel
// on it. The user chooses a manifest by branch and number (or through the manifest search),
// or starts a new one, edits it, reopens a closed one within 48 hours of its closing, and
// saves or drops the changes. The screen is either choosing (the branch and number boxes
// active) or editing (the pages active).
#pragma once
#include <QWidget>
#include <functional>

namespace Ui {
class TfrmRomaneio;
}
class TdmRomaneio;
class TfrmRomaneio;

// The save of the manifest (header and lines in one transaction): true when everything was
// written. Installed by the unit that implements it; while none is installed the screen says
// that saving is not available and keeps its changes.
extern std::function<bool(TfrmRomaneio &)> GravacaoRomaneio;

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
    // The save (through GravacaoRomaneio).
    bool GravaRom();
    // True while the header or the lines hold changes not saved.
    bool TemAlteracoes() const;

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
};
extern TfrmRomaneio *frmRomaneio;

// Registers the manifest screen ("frmRomaneio") and its data module ("dmRomaneio").
void RegistraFormulariosRomaneio();
