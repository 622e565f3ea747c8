// The issued-note lookup "Busca de Notas Fiscais Emitidas": finds a sale document (sales
// note, fiscal coupon, SAT coupon) by its typed key, or by period, customer, seller, nature,
// value, loose-title code, emission type, correction letter and SAT data. A key naming one
// document returns at once with its counter; a key naming several opens the dialog showing
// only those. While a result shows the filters are locked; Cancel (Esc) unlocks them.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

class MaskEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmLocalizaNF;

class TfrmLocalizaNF : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmLocalizaNF(QWidget *parent = nullptr);
    ~TfrmLocalizaNF() override;

    // True when the key names exactly one document (cnt_ro then its counter, no dialog) or a
    // document was chosen in the dialog (the five values then the chosen one's); false with
    // the arguments unchanged.
    bool AbreLocalizaNF(QString &codfil, QString &codser, QString &numecf, QString &numnot, int &cnt_ro);

    QPushButton *btCancelar() const { return btCancelar_; }
    // Cancel: the result closed and the filters unlocked.
    void Cancelar();

    // The picture of a document's state: 50 settled, 9 cancelled, 24 any other.
    static int FiguraSituacao(const QString &flgest);

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override { return true; }   // OK checks the choice itself (done)
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum item foi selecionado"); }
    void done(int resultado) override;
    void reject() override;

private:
    void AoMostrar();
    void Restaura();
    void Colunas();
    void SaiCliente(const QString &filial, const QString &codigo);
    void AbreParceiro();
    void Recolhe(bool recolhido);

    TdmLocalizaNF *dm_;
    QPushButton *btCancelar_;
    QWidget *pn_Filtros_;
    bool preset_ = false;
    QString codfil_, codser_, numecf_, numnot_;
    int cnt_ro_ = 0;

    QCheckBox *ch_Cliente_, *ch_Documento_, *ch_Periodo_, *ch_Vendedor_, *ch_Natureza_, *ch_Valor_,
        *ch_CodAvulsoIniCom_, *ch_CodAvulsoContem_, *ch_CartaCorrecao_, *ch_TipoEmissao_, *ck_FiltraSerieSat_,
        *ck_FiltraNumeroCFeSat_;
    QComboBox *cb_FilCli_, *cb_FilDoc_, *cb_ApeVen_, *cb_Nature_, *cb_Ordem_, *cb_TipoEmissao_;
    QLineEdit *cd_CodCli_, *ed_NomCli_, *ed_SerDoc_, *ed_ValIni_, *ed_ValFim_, *ed_CODAVUIniCom_, *ed_CODAVUContem_,
        *ed_FiltraSerieSat_, *ed_FiltraNumeroCFeSat_;
    QToolButton *btCliente_;
    MaskEdit *ed_EcfDoc_, *ed_NumDoc_;
    QDateEdit *dt_PerIni_, *dt_PerFim_;
};
extern TfrmLocalizaNF *frmLocalizaNF;
