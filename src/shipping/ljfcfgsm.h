// "Configurações de Impressão": the station's setting that prints product labels for every
// picked product, in a chosen label format. Kept in the settings file, section "Config".
#pragma once
#include <QDialog>
#include <QString>
#include <QWidget>

namespace Ui {
class TfrmCfgSeparacaoMer;
}

// The label settings of the station: CFG_SM_IMPRIME and CFG_SM_FORMATO (the CODTAB of an
// active format of TD_ETI).
struct ConfigEtiqueta {
    bool imprime = false;
    QString formato;
    // Labels are printed only with a format: printing switched on without one counts as off.
    bool Ativa() const { return imprime && !formato.trimmed().isEmpty(); }
};

inline const QString kSecaoConfig = QStringLiteral("Config");
inline const QString kChaveImprime = QStringLiteral("CFG_SM_IMPRIME");
inline const QString kChaveFormato = QStringLiteral("CFG_SM_FORMATO");

class TfrmCfgSeparacaoMer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCfgSeparacaoMer(QWidget *parent = nullptr);
    ~TfrmCfgSeparacaoMer() override;

    // The dialog shows the settings: the box, and the active label formats (domain list 5)
    // with the stored one chosen.
    void CarregaConfigEtiqueta(const ConfigEtiqueta &config);
    // What the dialog shows now.
    ConfigEtiqueta Configuracao() const;
    // "OK": printing switched on needs a format ("Você deve selecionar um formato de Etiqueta",
    // and the dialog stays); otherwise it closes.
    void btOKClick();
    // Leaving with Esc keeps what the dialog shows; switched on without a format it warns once
    // that no label will be printed.
    void reject() override;

private:
    Ui::TfrmCfgSeparacaoMer *ui;
};

// The station's settings; when the settings file does not exist it is written with the
// defaults (printing off, no format), which are returned.
ConfigEtiqueta CarregaConfigEtiqueta();
void GravaConfigEtiqueta(const ConfigEtiqueta &config);
// Shows the dialog owned by the screen and stores what it shows, however it was closed.
ConfigEtiqueta ConfiguraEtiqueta(QWidget *dono);
