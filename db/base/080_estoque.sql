-- Rows every database needs for stock: the main stock (sub-stock 0) and the two fixed
-- stock-entry reasons that inventories post with (1 entry, 4 exit).
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (0, 'ESTOQUE PRINCIPAL', 'T')
ON CONFLICT (codtab) DO NOTHING;

INSERT INTO td_lan (codtab, deslan, sinlan, lanati, lanedi, lanvlr) VALUES
  (1, 'ENTRADA', '+', 'T', 'T', 'G'),
  (4, 'SAÍDA', '-', 'T', 'T', 'G')
ON CONFLICT (codtab) DO NOTHING;
