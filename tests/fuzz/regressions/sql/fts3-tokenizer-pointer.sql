SELECT fts3_tokenizer('simple', x'4141414141414141')
CREATE VIRTUAL TABLE t USING fts3(a, tokenize=simple)
INSERT INTO t VALUES('x y')
