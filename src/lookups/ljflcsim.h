// "Pesquisa de Produtos Similares": lists the grade items registered as similar to one grade
// item and returns the reference of the one the user picks.
#pragma once
#include "lookups/ljflocalizador.h"
#include <QString>
#include <QWidget>

class TdmAchaSimilar;

class TFrmAchaSimilar : public TfrmLocalizador {
    Q_OBJECT
public:
    explicit TFrmAchaSimilar(QWidget *parent = nullptr);
    ~TFrmAchaSimilar() override;

    // True when the user chose a similar item with OK; escolhida then holds its reference,
    // otherwise it is left unchanged. An item without similar items opens an empty list.
    bool LocalizaSimilar(const QString &refpro, QString &escolhida);
    DBGrid *gdSimilares() const { return Grade(); }

protected:
    void ExecutaPesquisa() override {}
    Query *Resultado() const override;
    void TomaEscolha() override;
    void LimpaEscolha() override { escolhida_.clear(); }
    bool TemEscolha() const override { return !escolhida_.trimmed().isEmpty(); }
    QString TextoNadaSelecionado() const override { return QStringLiteral("Nenhum item de grade foi selecionado"); }

private:
    TdmAchaSimilar *dm_;
    QString escolhida_;
};
extern TFrmAchaSimilar *FrmAchaSimilar;
