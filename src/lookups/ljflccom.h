// The purchase lookup "Pesquisa compra": finds a supplier's document as received by period,
// state, supplier, branch, purpose, document type and document number, and returns its key
// (CODFIL + SEQUEN); a second entry reads the supplier and document parts of a key. The result
// is closed when the dialog closes; the period chosen becomes the session's period.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TdmAchaCom;
struct GridCellColors;
struct GridCellInfo;

class TfrmAchaCom : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TfrmAchaCom(QWidget *parent = nullptr);
    ~TfrmAchaCom() override;

    // True when the key exists (no window; one part may be blank) or a purchase was chosen.
    bool LocalizaCompra(QString &codfil, QString &sequen);
    // No window: the supplier and document parts of the purchase; false (outputs untouched)
    // when a key part is blank or the key does not exist.
    bool ObtemDocumentoCompra(const QString &codfil, const QString &sequen, QString &filfor, QString &codfor,
                              QString &codser, QString &subser, QString &numnot);

    // The picture of a purchase's state: 29 with a freight document, else 50 settled ("Q"),
    // 9 returned ("D"), 24 any other state.
    static int FiguraSituacao(const QString &flgest, bool temFrete);
    // The colours of a result cell: returned purchases and purchases with a freight document
    // on the button face; the freight and carrier cells of a purchase without freight hatched.
    static void CoresCelula(const GridCellInfo &celula, GridCellColors &cores);

protected:
    void ExecutaPesquisa() override;
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override;
    bool TemEscolha() const override;
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhuma compra foi selecionada"); }

private:
    void PreparaFiltros();
    void AoFechar();
    void SaiFornecedor();
    void EscolheFornecedor(const QString &filial, const QString &codigo);
    void AbreFornecedor();

    TdmAchaCom *dm_;
    QString codfilEscolhido_, sequenEscolhido_;
    QDateEdit *edInicial_, *edFinal_;
    QCheckBox *CheckBoxEnt_, *CheckBoxAbe_, *CheckBoxCan_, *CheckBoxFor_;
    QComboBox *edForFil_;
    QLineEdit *ComboDlgFor_;
    QToolButton *btFornecedor_;
    QLabel *lbNome_, *lbSobrenome_;
    QCheckBox *ckFilial_, *ckFinalidade_, *ckTipoDocumento_, *ck_ordenacao_, *ckDocumento_;
    QComboBox *ComboFilial_, *edFINNFE_, *edTipoDocumento_, *cb_ordenacao_;
    QLineEdit *edNroSerie_, *edSubserie_, *edNroNota_;
};
extern TfrmAchaCom *frmAchaCom;
