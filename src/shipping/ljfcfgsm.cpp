/*
 * Edits and stores the station's label printing settings. ConfiguraEtiqueta runs the whole path:
 * it reads the settings file, fills the dialog, shows it, reads the widgets back and writes the
 * file, without looking at how the dialog was closed. The free functions do the file work, the
 * dialog class deals with its widgets, and a ConfigEtiqueta carries the values between them.
 */
#include "shipping/ljfcfgsm.h"
#include "ui_ljfcfgsm.h"

#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "shell/ljddomin.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
constexpr int ListaEtiqueta = 5;
}

TfrmCfgSeparacaoMer::TfrmCfgSeparacaoMer(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmCfgSeparacaoMer)
{
    ui->setupUi(this);
    setObjectName(u"frmCfgSeparacaoMer"_s);
    connect(ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
}

TfrmCfgSeparacaoMer::~TfrmCfgSeparacaoMer() { delete ui; }

void TfrmCfgSeparacaoMer::CarregaConfigEtiqueta(const ConfigEtiqueta &config)
{
    ui->ckImprimeEtiqueta->setChecked(config.imprime);
    // The list is filled before the stored code is chosen, because the choice needs the items to
    // be there.
    PreencheComboDominioFiltro(ui->cbFormatoEtiqueta, ListaEtiqueta, u"ETIATI = 'T'"_s);
    DefineValorComboDominio(ui->cbFormatoEtiqueta, config.formato);
}

ConfigEtiqueta TfrmCfgSeparacaoMer::Configuracao() const
{
    return {ui->ckImprimeEtiqueta->isChecked(), ValorComboDominio(ui->cbFormatoEtiqueta)};
}

void TfrmCfgSeparacaoMer::btOKClick()
{
    // A selected item whose code is only blanks counts as no format, as in Ativa().
    if (ui->ckImprimeEtiqueta->isChecked() && ValorComboDominio(ui->cbFormatoEtiqueta).trimmed().isEmpty()) {
        ExibeMensagem(u"Você deve selecionar um formato de Etiqueta"_s, u"Aviso"_s, TipoMensagem::Erro);
        return;
    }
    accept();
}

void TfrmCfgSeparacaoMer::reject()
{
    if (ui->ckImprimeEtiqueta->isChecked() && ValorComboDominio(ui->cbFormatoEtiqueta).trimmed().isEmpty())
        ExibeMensagem(u"Nenhum formato de etiqueta foi selecionado: as etiquetas não serão impressas."_s, u"Aviso"_s,
                      TipoMensagem::Aviso);
    // Unlike OK, a missing format does not hold the dialog here, so Esc is a way out with printing
    // still ticked; Ativa() then treats it as off.
    QDialog::reject();
}

ConfigEtiqueta CarregaConfigEtiqueta()
{
    if (!QFile::exists(ArquivoIni())) {
        const ConfigEtiqueta padrao;
        GravaConfigEtiqueta(padrao);
        return padrao;
    }
    const IniFile ini(ArquivoIni());
    return {ini.ReadBool(kSecaoConfig, kChaveImprime, false), ini.ReadString(kSecaoConfig, kChaveFormato, QString())};
}

void GravaConfigEtiqueta(const ConfigEtiqueta &config)
{
    IniFile ini(ArquivoIni());
    ini.WriteBool(kSecaoConfig, kChaveImprime, config.imprime);
    ini.WriteString(kSecaoConfig, kChaveFormato, config.formato);
}

ConfigEtiqueta ConfiguraEtiqueta(QWidget *dono)
{
    TfrmCfgSeparacaoMer dialogo(dono);
    dialogo.CarregaConfigEtiqueta(CarregaConfigEtiqueta());
    ExecModal(dialogo);
    const ConfigEtiqueta config = dialogo.Configuracao();
    GravaConfigEtiqueta(config);
    return config;
}
